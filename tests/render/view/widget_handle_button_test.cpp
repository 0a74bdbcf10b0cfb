/*
 * Presses the buttons beside a selected widget and drags its corner, then checks the widget's
 * transform, the popup, the calls to the application and the commands sent. A button gets its kind
 * and target when it is made and acts when a touch ends. Scaling and resetting change the local
 * transform at once, deleting waits for the board's queued UI commands, and font changes are
 * merely reported to the application. The fixture supplies the page, the image, the board and the
 * handles that hold the selection.
 */
#include "render/view/widget_handle_button.h"

#include "core/action/command_action.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/channel_board.h"
#include "core/matrix4.h"
#include "render/gesture/single_touch_info.h"
#include "render/scene/page_scene.h"
#include "render/transform.h"
#include "render/view/handle_container_view.h"
#include "render/view/rectangle_handle_view.h"
#include "render/view/second_handle_view.h"
#include "render/view/single_page_view.h"
#include "render/view/text_view.h"
#include "render/view/widget_scale_button.h"
#include "render/view/widget_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/page_handles_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace VLRender;
using nlohmann::json;
using View::WidgetHandleButton;

namespace {

// States are 0 for press, 1 for move, 2 for end and 3 for cancel. The pointer stays the same, so
// successive touches belong to one gesture.
Gesture::SingleTouchInfo button_touch(int state, float x = 0, float y = 0) {
    Gesture::SingleTouchInfo info;
    info.state = state;
    info.point = VLCore::Point(x, y);
    info.pointerId = 1;
    return info;
}

void press(View::BaseView& button, int lastState = 2) {
    for (int state : {0, lastState}) {
        auto info = button_touch(state);
        button.onSingleTouch(info);
    }
}

// Scales both axes alike and sets the vertical offset; the rest stays identity.
VLCore::Matrix4 scaledBy(float scale, float m13) {
    VLCore::Matrix4 m;
    m[0] = m[5] = scale;
    m[13] = m13;
    return m;
}

class HandleButtons : public VLTest::PageHandlesFixture {
protected:
    std::shared_ptr<WidgetHandleButton> button(int kind, std::shared_ptr<View::BaseView> target) {
        // The picture is derived from the kind, so the two cannot disagree in a test.
        return std::make_shared<WidgetHandleButton>(
            nullptr, View::kWidgetImage, WidgetHandleButton::pictureOf(kind), target, kind);
    }
    VLCore::Matrix4 transformOf(const View::BaseView& view) {
        return view.getLocalTransform().getMatrix();
    }
};

}  // namespace

// A step multiplies the scale by 1.1 or 0.9 and moves the widget up by 80 times the change. From
// 1.0 to 1.1 that is 8, so 200 becomes 192; from 0.75 to 0.675 it is -6, so 200 becomes 206. A
// refused step leaves both values alone.
TEST_F(HandleButtons, ScaleStepsMoveTheWidgetUpByTheBarTimesTheChangeAndRefuseTooSmall) {
    const struct {
        int kind;
        float scale, m13;
        float expectedScale, expectedM13;
    } cases[] = {
        {View::kButtonScaleUp, 1.0f, 200, 1.1f, 192},
        {View::kButtonScaleDown, 0.75f, 200, 0.675f, 206},
        {View::kButtonScaleDown, 0.7f, 200, 0.7f, 200},  // 0.63 < 2/3: refused
    };
    for (const auto& c : cases) {
        m_image->setBounds({0, 0, 400, 300});
        m_image->setTransform(scaledBy(c.scale, c.m13));
        press(*button(c.kind, m_image));
        // The helper returns a copy; binding it to a const reference keeps it alive for the
        // checks.
        const auto& m = transformOf(*m_image);
        EXPECT_NEAR(m[0], c.expectedScale, 1e-5) << c.kind << " at " << c.scale;
        EXPECT_NEAR(m[5], c.expectedScale, 1e-5) << c.kind << " at " << c.scale;
        EXPECT_NEAR(m[13], c.expectedM13, 1e-3) << c.kind << " at " << c.scale;
    }
    // Setting the local transform for each case does not reset the world transform, so the two
    // accepted steps add up to 1.1 x 0.9 = 0.99 and the refused one adds nothing.
    EXPECT_NEAR(m_image->getWorldTransform().getMatrix()[0], 1.1f * 0.9f, 1e-5)
        << "the world transform of the last render takes the step as well";
}

TEST_F(HandleButtons, OnlyAnEndActsAndTheStepsOfOneKindRebuildThePopupBesideTheBar) {
    selectAt(m_image, {100, 300, 400, 200});
    // Opens the popup anchored at a point, so that a rebuild shows up as the anchor being lost.
    m_handles->showPopupAt(VLCore::Point(700, 100));
    const auto scaleUp = button(View::kButtonScaleUp, m_image);
    for (int state : {0, 1, 3}) {
        auto info = button_touch(state);
        scaleUp->onSingleTouch(info);
    }
    EXPECT_FLOAT_EQ(transformOf(*m_image)[0], 1.0f) << "a cancelled press does nothing";
    EXPECT_TRUE(m_handles->getPopupView()->isAnchored());

    press(*scaleUp);
    EXPECT_FLOAT_EQ(transformOf(*m_image)[0], 1.1f);
    ASSERT_TRUE(m_handles->getPopupView());
    EXPECT_FALSE(m_handles->getPopupView()->isAnchored()) << "back beside the bar";

    // Saving hands the application the path, id and name of the image's resource, in that order.
    press(*button(View::kButtonSave, m_image));
    EXPECT_FALSE(m_handles->isPopupShown()) << "other kinds close it";
    EXPECT_EQ(VLTest::appNotifications().back(),
              "notify_filepath_ready(" + m_image->getResourcePath() + "," +
                  m_image->getResourceId() + "," + m_image->getResourceName() + ")");

    // Starts from a scale and an offset that both differ from the defaults, so the reset is seen
    // to clear each.
    m_image->setTransform(scaledBy(2.0f, 50));
    press(*button(View::kButtonReset, m_image));
    EXPECT_EQ(transformOf(*m_image)[0], 1.0f);
    EXPECT_EQ(transformOf(*m_image)[13], 0.0f);

    // A page view cannot be scaled, so the step has no effect on it, but the popup follows the
    // button's kind and not the outcome.
    press(*button(View::kButtonScaleUp, std::make_shared<View::SinglePageView>(nullptr)));
    EXPECT_TRUE(m_handles->isPopupShown()) << "a target of the wrong class still rebuilds";
}

TEST_F(HandleButtons, DeletePostsTheLocalRemovalSendsCode1AndDropsTheSelection) {
    selectAt(m_image, {100, 300, 400, 200});
    m_handles->showPopup();
    press(*button(View::kButtonDelete, m_image));
    EXPECT_FALSE(m_handles->getSelectedView());
    EXPECT_FALSE(m_handles->isPopupShown());

    // at(0) throws if no such command was sent, which fails the test.
    const json sent = commandsWith(VLCore::kCommandDeleteWidget).at(0);
    EXPECT_EQ(sent["CommandParameter"], m_image->getId().str());
    EXPECT_EQ(sent["targetId"], m_page->getId().str()) << "the widget's parent, the page";

    EXPECT_NE(m_image->getState(), UIElement::kRemoved) << "on the next frame";
    // Runs the removal queued by the press. Until then the widget is still on the page, though the
    // selection is already gone.
    m_board->executeUICommands();
    EXPECT_EQ(m_image->getState(), UIElement::kRemoved);
    EXPECT_FALSE(m_page->findChild(m_image->getId()));
}

TEST_F(HandleButtons, TextButtonsReportTheFontSizeStepOrTheBlockToEdit) {
    auto text = std::make_shared<VLCore::DataModel::TextWidget>();
    text->setId(VLCore::Guid(VLTest::idText(7)));
    text->setParentId(m_page->getId());
    text->setText("abc");
    text->setTextColor("#ff000000");
    text->setBgColor("#ffffffff");
    auto view = std::make_shared<View::TextView>(nullptr);
    ASSERT_TRUE(view->bindWidget(text));
    const std::string tail = "," + m_page->getId().str() + ")";
    const std::string head =
        "notify_text_block_event(" + VLTest::idText(7) + ",abc,#ff000000,#ffffffff,";
    // A font step is 2 and is not limited below: 20 is reported as 22 and 1 as -1. The field after
    // the size is 2 for a step and 0 for a request to edit.
    const struct {
        int kind, fontSize;
        std::string call;
        bool popupShown;
    } cases[] = {
        {View::kButtonFontLarger, 20, head + "22,2" + tail, true},
        {View::kButtonFontSmaller, 1, head + "-1,2" + tail, true},
        {View::kButtonEdit, 20, head + "20,0" + tail, false},
    };
    m_handles->select(view);
    for (const auto& c : cases) {
        // Set directly on the widget, so each case starts from its own size whatever came before.
        text->setFontSize(c.fontSize);
        VLTest::clearAppNotifications();
        press(*button(c.kind, view));
        ASSERT_FALSE(VLTest::appNotifications().empty());
        EXPECT_EQ(VLTest::appNotifications().front(), c.call);
        EXPECT_EQ(text->getFontSize(), c.fontSize) << "the application answers with the change";
        EXPECT_EQ(m_handles->isPopupShown(), c.popupShown) << c.kind;
    }
    VLTest::clearAppNotifications();
    press(*button(View::kButtonFontLarger, m_image));
    EXPECT_TRUE(VLTest::appNotifications().empty()) << "an image has no font";
}

// The scale follows the distance of the touch from (0, 0). (300, 400) is 500 away and (330, 440)
// is 550, so the ratio is 1.1. The offset moves by 80 x 0.1 = 8 upwards, as with the step buttons.
TEST_F(HandleButtons, TheCornerScalesByTheRatioOfDistancesFromTheOriginAndRefusesTooSmall) {
    selectAt(m_image, {0, 0, 200, 200});
    const auto corner = m_handles->getRectangleHandleView()->getScaleButton();
    ASSERT_EQ(corner->getTarget(), m_image);
    const auto send = [&](int state, float x, float y) {
        auto info = button_touch(state, x, y);
        corner->onSingleTouch(info);
    };
    send(0, 300, 400);
    send(1, 300, 400);
    EXPECT_FLOAT_EQ(transformOf(*m_image)[0], 1.0f) << "the first move takes the reference";
    send(1, 330, 440);
    EXPECT_NEAR(transformOf(*m_image)[0], 1.1f, 1e-5);
    EXPECT_NEAR(transformOf(*m_image)[5], 1.1f, 1e-5);
    EXPECT_NEAR(transformOf(*m_image)[13], -8.0f, 1e-3);
    send(2, 330, 440);

    // Back to identity, so the second gesture again starts at scale 1 with the image 200 wide.
    m_image->setTransform(VLCore::Matrix4());
    VLTest::clearAppNotifications();
    send(0, 300, 400);
    send(1, 300, 400);
    // 372.5 / 500 = 0.745, and 200 x 0.745 = 149. The move is refused, the scale stays and the
    // user is told by a toast.
    send(1, 223.5f, 298);  // 372.5 from the origin: width 149
    EXPECT_FLOAT_EQ(transformOf(*m_image)[0], 1.0f);
    EXPECT_EQ(VLTest::appNotifications(), (std::vector<std::string>{"notify_toast(已经最小了)"}));
    send(3, 223.5f, 298);

    // At 0.5 the image is 100 wide, already below the 149 refused above. The limit stops shrinking
    // only, so growing by 1.1 to 0.55 goes through.
    m_image->setTransform(scaledBy(0.5f, 0));
    send(0, 300, 400);
    send(1, 300, 400);
    send(1, 330, 440);
    EXPECT_NEAR(transformOf(*m_image)[0], 0.55f, 1e-5) << "enlarging a small widget is allowed";
    send(2, 330, 440);
}
