/*
 * Tests the handles around a selected widget without drawing: where bar, frame, scale corner and
 * pop-up are placed, and how touches on them act. Selecting a view binds the container's bar and
 * rectangle to it, a layout pass places them from the view's bounds and transform, and the pop-up
 * is opened on that selection. The first tests use a bare container and views without a context;
 * the PageHandles tests use the container of a board's page, where hit tests, removals, commands
 * and topic changes also alter the selection. The last two run a second thread against the layout.
 */
#include "render/view/handle_container_view.h"

#include "core/command/live_command.h"
#include "core/command/standalone_view_command.h"
#include "core/command/ui_command.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/hub/topic_monitor.h"
#include "core/matrix4.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/single_touch_info.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/transform.h"
#include "render/view/handle_subview.h"
#include "render/view/image_view.h"
#include "render/view/office_view.h"
#include "render/view/rectangle_handle_view.h"
#include "render/view/second_handle_view.h"
#include "render/view/single_page_view.h"
#include "render/view/text_view.h"
#include "render/view/widget_handle_button.h"
#include "render/view/widget_handle_view.h"
#include "render/view/widget_scale_button.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/page_handles_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

using namespace VLRender;
using nlohmann::json;
using View::HandleContainerView;
using VLCore::Rect;

namespace {

// EXPECT rather than ASSERT, so one wrong side does not hide the others. The tolerance absorbs
// float error in the cases built from square roots.
void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-3) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-3) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-3) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-3) << what;
}

// Makes a view that is on no page and has no context; the transform defaults to the identity, so
// the bounds are then the place on the board.
std::shared_ptr<View::ImageView> imageAt(const Rect& bounds,
                                         const VLCore::Matrix4& transform = VLCore::Matrix4()) {
    auto view = std::make_shared<View::ImageView>(nullptr);
    view->setBounds(bounds);
    view->setTransform(transform);
    return view;
}

// A document view whose page count the test sets; no document is opened.
class PagedDocumentView : public View::OfficeView {
public:
    explicit PagedDocumentView(int pageCount) : OfficeView(nullptr), pageCount(pageCount) {}
    // Only the page count varies. It is read at each call, so a test can change it after the
    // buttons were built and see the next placement follow.
    VLCore::Command::PageNavState getMenuInfo() const override {
        return {1, pageCount, true, std::string()};
    }
    int pageCount;
};

// A frame of the container: the handles are laid out, nothing is drawn without GL.
void layout(HandleContainerView& container) {
    container.draw(Transform());
}

Gesture::SingleTouchInfo touch(int state, float x, float y, int pointerId = 1) {
    Gesture::SingleTouchInfo info;
    info.state = state;
    info.point = VLCore::Point(x, y);
    info.pointerId = pointerId;
    return info;
}

}  // namespace

TEST(HandleLayout, BarAboveOrUnderTheMappedBoxAtLeast300WideAndHiddenForAPage) {
    // Half the diagonal of a 100 by 100 square, about 70.71.
    const float half = 100.0f * std::sqrt(0.5f);
    VLCore::Matrix4 turned;  // 45 degrees about the origin, then to (500, 500)
    // The matrix is column-major: elements 0 and 1 hold cosine and sine, 4 and 5 minus sine and
    // cosine, 12 and 13 the translation. The square's corners land at x 429.3 to 570.7 and y 500
    // to 641.4. That box is 141.4 wide and is widened to 300 about its centre, so it starts at x =
    // 350.
    turned[0] = turned[1] = turned[5] = std::sqrt(0.5f);
    turned[4] = -std::sqrt(0.5f);
    turned[12] = turned[13] = 500.0f;
    // The bar is 80 high. A top at 80 puts it at 0; a top at 79.5 would put it at -0.5, so it goes
    // under the box, at 79.5 + 200 = 279.5. A box 120 wide at x = 500 grows by 90 on each side to
    // 300 and starts at 410. Scaling 200 by 100 by 2 gives 400 by 200 with its top at 0, so the
    // bar sits at 200. A page's bar is parked at y = -500, off the board.
    const struct {
        const char* what;
        std::shared_ptr<View::BaseView> selection;
        Rect bar;
        Rect rectangle;
    } cases[] = {
        {"top exactly 80: the bar above",
         imageAt({0, 80, 400, 200}),
         {0, 0, 400, 80},
         {0, 80, 400, 200}},
        {"top 79.5: the bar under",
         imageAt({0, 79.5f, 400, 200}),
         {0, 279.5f, 400, 80},
         {0, 79.5f, 400, 200}},
        {"120 wide: widened to 300 and centred",
         imageAt({500, 300, 120, 100}),
         {410, 220, 300, 80},
         {410, 300, 300, 100}},
        {"scaled by the transform",
         imageAt({0, 0, 200, 100}, VLCore::Matrix4().scale(2, 2, 1)),
         {0, 200, 400, 80},
         {0, 0, 400, 200}},
        {"45 degrees: the axis-aligned box",
         imageAt({0, 0, 100, 100}, turned),
         {500 - half - (300 - 2 * half) / 2, 420, 300, 80},
         {500 - half - (300 - 2 * half) / 2, 500, 300, 2 * half}},
        {"a page view",
         std::make_shared<View::SinglePageView>(nullptr),
         {0, -500, 300, 80},
         {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        HandleContainerView container(nullptr);
        // The page view is the case made without bounds. It gets the board's size here, so its
        // hidden handles come from its type and not from an empty box.
        if (c.selection->getBounds().width() == 0) c.selection->setBounds({0, 0, 2048, 1280});
        container.select(c.selection);
        layout(container);
        expectRect(container.getWidgetHandleView()->getBounds(), c.bar, c.what);
        expectRect(container.getRectangleHandleView()->getBounds(), c.rectangle, c.what);
        EXPECT_EQ(container.getRectangleHandleView()->isVisible(),
                  !std::dynamic_pointer_cast<View::SinglePageView>(c.selection))
            << c.what;
    }
}

TEST(HandleLayout, BarPartsAndScaleCornerFollowTheirBounds) {
    View::WidgetHandleView bar(nullptr);
    bar.setBounds({100, 20, 300, 80});
    // The strip fills the bar. The grip is 60 square and centred: 100 + 150 - 30 = 220 across and
    // 20 + 10 = 30 down. The more part is 80 square at the right end: 400 - 80 = 320.
    expectRect(bar.getPart(View::kHandleBar)->getBounds(), {100, 20, 300, 80}, "strip");
    expectRect(bar.getPart(View::kHandleMove)->getBounds(), {220, 30, 60, 60}, "grip");
    expectRect(bar.getPart(View::kHandleMore)->getBounds(), {320, 20, 80, 80}, "more");
    EXPECT_FALSE(bar.getPart(View::kHandleLeft));
    EXPECT_FALSE(bar.getPart(View::kHandleRight));
    const auto parts = bar.getSubviews();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts.back(), bar.getPart(View::kHandleMore)) << "more is drawn and hit first";

    View::RectangleHandleView rectangle(nullptr);
    rectangle.setBounds({100, 200, 300, 150});
    // The corner is a 50 square inside the frame's bottom right: 400 - 50 = 350 and 350 - 50 =
    // 300.
    expectRect(rectangle.getScaleButton()->getBounds(), {350, 300, 50, 50}, "scale corner");
    // Visibility and target are decided separately: a text block hides the corner but is still
    // bound, while a page leaves it without a target. Binding an image in between shows that the
    // corner comes back after being hidden.
    rectangle.bindTarget(std::make_shared<View::TextView>(nullptr));
    EXPECT_FALSE(rectangle.getScaleButton()->isVisible()) << "text blocks do not scale";
    EXPECT_TRUE(rectangle.getScaleButton()->getTarget()) << "a text block is a widget view";
    rectangle.bindTarget(imageAt({0, 0, 10, 10}));
    EXPECT_TRUE(rectangle.getScaleButton()->isVisible());
    EXPECT_TRUE(rectangle.getScaleButton()->getTarget());
    rectangle.bindTarget(std::make_shared<View::SinglePageView>(nullptr));
    EXPECT_FALSE(rectangle.getScaleButton()->getTarget()) << "a page is no widget";
}

TEST(HandleSelection, TextOnlyModeKeepsOtherViewsOutAndClearingDropsTheHandlesButNotThePopup) {
    const auto container = std::make_shared<HandleContainerView>(nullptr);
    EXPECT_TRUE(container->isTouchEnabled());
    const auto image = imageAt({100, 300, 400, 200});
    const auto text = std::make_shared<View::TextView>(nullptr);
    text->setBounds({0, 100, 200, 50});

    container->select(image);
    EXPECT_EQ(container->getSelectedView(), image);
    // Kept to tell rebinding from rebuilding: selecting another view must reuse these two objects,
    // while a clear followed by a select must make new ones.
    const auto bar = container->getWidgetHandleView();
    const auto rectangle = container->getRectangleHandleView();
    EXPECT_EQ(bar->getTarget(), image);
    EXPECT_EQ(bar->getPart(View::kHandleMove)->getTarget(), image);
    EXPECT_EQ(rectangle->getTarget(), image);
    EXPECT_EQ(container->getSubviews().size(), 2u);

    // The mode filters later selections and leaves the present one alone, so the image stays
    // selected until a text view replaces it.
    container->setTextViewsOnly(true);
    EXPECT_TRUE(container->isTextViewsOnly());
    container->select(imageAt({0, 0, 10, 10}));
    EXPECT_EQ(container->getSelectedView(), image) << "only text views while a widget is alone";
    container->select(text);
    EXPECT_EQ(container->getSelectedView(), text);
    EXPECT_EQ(container->getWidgetHandleView(), bar) << "the same handles are rebound";
    EXPECT_EQ(rectangle->getTarget(), text);
    container->setTextViewsOnly(false);

    container->select(image);
    container->showPopup();
    ASSERT_TRUE(container->isPopupShown());
    container->clearSelection();
    EXPECT_FALSE(container->getSelectedView());
    EXPECT_FALSE(container->getWidgetHandleView());
    EXPECT_FALSE(container->getRectangleHandleView());
    EXPECT_FALSE(container->containsSubview(bar));
    EXPECT_FALSE(container->containsSubview(rectangle));
    EXPECT_TRUE(container->isPopupShown()) << "the pop-up is the callers' to hide";
    ASSERT_TRUE(container->getPopupView());
    // Must return without touching the bar or rectangle, which are null after the clear.
    layout(*container);  // nothing selected: nothing to lay out

    container->select(image);
    EXPECT_NE(container->getWidgetHandleView(), bar) << "new handles after a clear";
    // The pop-up outlived both the clear and the new selection. Holding it here lets its state be
    // checked once the container has let go of it.
    const auto popup = container->getPopupView();
    container->hidePopup();
    EXPECT_FALSE(container->isPopupShown());
    EXPECT_FALSE(container->getPopupView());
    EXPECT_EQ(popup->getState(), UIElement::kRemoved);
}

TEST(HandlePopup, BesideTheBarItFollowsTheWidgetAtAPointItStays) {
    HandleContainerView container(nullptr);
    container.showPopup();
    EXPECT_FALSE(container.isPopupShown()) << "nothing selected";

    const auto image = imageAt({100, 300, 400, 200});
    container.select(image);
    // The layout gives the bar its place before the pop-up is opened; the pop-up is then checked
    // with no further layout in between.
    layout(container);
    container.showPopup();
    const auto beside = container.getPopupView();
    ASSERT_TRUE(beside);
    EXPECT_FALSE(beside->isAnchored());
    // The image spans x 100 to 500 with its top at 300, so the bar's top-right corner is (500, 300
    // - 80). Five buttons make the height 5 * 100 + 20 = 520.
    expectRect(beside->getBounds(), {500, 220, 100, 520}, "at the bar's top-right corner");
    image->setTransform(VLCore::Matrix4().translate(50, 60, 0));
    layout(container);
    expectRect(beside->getBounds(), {550, 280, 100, 520}, "followed the widget");

    container.showPopupAt(VLCore::Point(700, 100));
    const auto anchored = container.getPopupView();
    EXPECT_NE(anchored, beside);
    EXPECT_EQ(beside->getState(), UIElement::kRemoved) << "one pop-up at a time";
    EXPECT_TRUE(anchored->isAnchored());
    // setTransform replaces the earlier translation instead of adding to it, so the widget is now
    // 50 left of its first place while the anchored pop-up stays.
    image->setTransform(VLCore::Matrix4().translate(-50, 0, 0));
    layout(container);
    expectRect(anchored->getBounds(), {700, 100, 100, 520}, "stays at its point");
    EXPECT_EQ(container.getSubviews().back(), anchored) << "over the handles";

    container.select(std::make_shared<View::SinglePageView>(nullptr));
    container.showPopup();
    // A shown flag does not promise a pop-up view: for a page isPopupShown() is true and
    // getPopupView() is null, so callers must test the pointer before using it.
    EXPECT_TRUE(container.isPopupShown()) << "a page has no buttons but the flag is set";
    EXPECT_FALSE(container.getPopupView());
}

TEST(HandlePopup, RowsByWidgetKindAndTheTextDeleteMovesDownAtTheFirstFrame) {
    // Each row adds 100 to a base of 20, so 3 buttons give 320, 5 give 520 and 7 give 720. A
    // document with 12 pages gets 6 and 7 after the first button, while one with a single page has
    // the same row as an image. Kind 2 has no row, and the pop-up keeps the height of 325 set
    // below.
    const struct {
        int widgetKind;
        int pageCount;
        std::vector<int> buttons;
        float height;
    } cases[] = {
        {View::kWidgetImage, 0, {2, 3, 8, 9, 10}, 520},
        {View::kWidgetOffice, 12, {2, 6, 7, 3, 8, 9, 10}, 720},
        {View::kWidgetOffice, 1, {2, 3, 8, 9, 10}, 520},
        {View::kWidgetVideo, 0, {2, 8, 9}, 320},
        {View::kWidgetText, 0, {0, 1, 4, 3, 5}, 520},
        {2, 0, {}, 325},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(View::SecondHandleView::rowOf(c.widgetKind, c.pageCount), c.buttons)
            << c.widgetKind;
        View::SecondHandleView popup(nullptr, c.widgetKind);
        popup.setBounds({40, 60, 100, 325});
        popup.buildButtons(std::make_shared<PagedDocumentView>(c.pageCount));
        EXPECT_EQ(popup.getBounds().height(), c.height) << c.widgetKind;
        const auto buttons = popup.getSubviews();
        ASSERT_EQ(buttons.size(), c.buttons.size()) << c.widgetKind;
        int i = 0;
        for (const auto& view : buttons) {
            const auto button = std::dynamic_pointer_cast<View::WidgetHandleButton>(view);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->getButtonKind(), c.buttons[i]);
            EXPECT_EQ(popup.getButton(c.buttons[i]), button);
            // Buttons are 80 square, inset by 15 across and 20 down, one every 100: from the
            // pop-up at (40, 60) the first is at (55, 80) and the second at (55, 180).
            expectRect(button->getBounds(), {55, 80.0f + 100 * i, 80, 80}, "as built");
            ++i;
        }
    }

    View::SecondHandleView text(nullptr, View::kWidgetText);
    text.buildButtons(std::make_shared<View::TextView>(nullptr));
    // Delete is the fourth button of the text row, so it is built at 20 + 3 * 100 = 320.
    EXPECT_EQ(text.getButton(View::kButtonDelete)->getBounds().y(), 320);
    // Setting the same bounds again still places the buttons anew, and this pass puts the text
    // row's delete 20 lower. The one after it stays at 20 + 4 * 100 = 420.
    text.setBounds(text.getBounds());
    EXPECT_EQ(text.getButton(View::kButtonDelete)->getBounds().y(), 340);
    EXPECT_EQ(text.getButton(View::kButtonReset)->getBounds().y(), 420);

    // The places follow the document's page count of the moment; buttons missing from the
    // shorter row keep theirs.
    const auto document = std::make_shared<PagedDocumentView>(12);
    View::SecondHandleView office(nullptr, View::kWidgetOffice);
    office.buildButtons(document);
    document->pageCount = 1;
    // With one page the row is 2, 3, 8, 9, 10. Delete moves from the fourth place, 320, to the
    // second, 20 + 100 = 120, and save from the seventh to the fifth, 420. The page buttons are
    // not in this row, so no new place is worked out for them.
    office.setBounds({0, 0, 100, 720});
    EXPECT_EQ(office.getButton(View::kButtonDelete)->getBounds().y(), 120);
    EXPECT_EQ(office.getButton(View::kButtonSave)->getBounds().y(), 420);
    EXPECT_EQ(office.getButton(View::kButtonNextPage)->getBounds().y(), 220) << "as built";

    View::SecondHandleView notADocument(nullptr, View::kWidgetOffice);
    notADocument.setBounds({0, 0, 100, 325});
    // The pop-up is of the document kind but the view is an image, so no button is built and the
    // height stays as set.
    notADocument.buildButtons(imageAt({0, 0, 10, 10}));
    EXPECT_TRUE(notADocument.getSubviews().empty());
    EXPECT_EQ(notADocument.getBounds().height(), 325);
}

namespace {

class PageHandles : public VLTest::PageHandlesFixture {
protected:
    void selectImageAt(const Rect& bounds) { selectAt(m_image, bounds); }
};

}  // namespace

TEST_F(PageHandles, EveryPageViewSharesTheSceneContainerAndItIsHitFirst) {
    EXPECT_EQ(scene()->getPageView()->getHandleContainerView(), m_handles);
    EXPECT_EQ(HandleContainerView::ofCurrentPage(), m_handles);
    expectRect(m_handles->getBounds(), {0, 0, 2048, 1280}, "the whole board");

    selectImageAt({100, 300, 400, 200});
    m_handles->showPopup();
    layout(*m_handles);
    const auto popup = m_handles->getPopupView();
    // A single-touch hit test is more than a query: depending on what it finds it can close the
    // pop-up, so the order of the checks below matters.
    const auto hitAt = [&](float x, float y, int kind) {
        return scene()->hitTest(VLCore::Point(x, y), kind, VLCore::kEditInk);
    };
    const auto button =
        std::dynamic_pointer_cast<View::WidgetHandleButton>(hitAt(560, 260, kGestureSingleTouch));
    ASSERT_TRUE(button) << "the pop-up's first button, over the page";
    EXPECT_EQ(button->getButtonKind(), View::kButtonStandalone);
    EXPECT_TRUE(m_handles->isPopupShown());
    EXPECT_TRUE(
        std::dynamic_pointer_cast<View::HandleSubview>(hitAt(300, 250, kGestureSingleTouch)))
        << "the bar";
    EXPECT_TRUE(m_handles->isPopupShown()) << "the bar keeps the pop-up open";

    EXPECT_TRUE(
        std::dynamic_pointer_cast<View::WidgetScaleButton>(hitAt(480, 480, kGestureSingleTouch)));
    EXPECT_FALSE(m_handles->isPopupShown()) << "any other handle closes it";
    EXPECT_EQ(popup->getState(), UIElement::kRemoved);

    // The gesture kind is part of the test: a tap inside the frame passes through the handles to
    // the image beneath.
    EXPECT_EQ(hitAt(300, 400, kGestureTap), m_image) << "handles take single touches only";
    EXPECT_EQ(hitAt(300, 250, kGestureHoverWheel), nullptr)
        << "the bar covers the page for nothing but its own touches";
}

TEST_F(PageHandles, TheMorePartOpensThePopupOnlyOnABeginAndOnlyOnce) {
    selectImageAt({100, 300, 400, 200});
    auto more = m_handles->getWidgetHandleView()->getPart(View::kHandleMore);
    // The states other than a begin come first, while the pop-up is still closed; after a begin
    // they could no longer show that they open nothing.
    for (int state : {1, 2, 3}) {
        auto info = touch(state, 450, 250);
        more->onSingleTouch(info);
    }
    EXPECT_FALSE(m_handles->isPopupShown());
    auto begin = touch(0, 450, 250);
    more->onSingleTouch(begin);
    const auto popup = m_handles->getPopupView();
    ASSERT_TRUE(popup);
    more->onSingleTouch(begin);
    EXPECT_EQ(m_handles->getPopupView(), popup) << "already shown: unchanged";
}

TEST_F(PageHandles, DraggingTheBarMovesTheWidgetWithinTheBoardForTheFirstPointerOnly) {
    selectImageAt({0, 80, 400, 200});
    const auto grip = m_handles->getWidgetHandleView()->getPart(View::kHandleMove);
    const auto send = [&](int state, float x, float y, int pointer) {
        auto info = touch(state, x, y, pointer);
        grip->onSingleTouch(info);
    };
    // Read afresh at each check, since every accepted move changes the view's transform.
    const auto m = [&] { return m_image->getLocalTransform().getMatrix(); };

    send(0, 200, 40, 1);
    EXPECT_TRUE(grip->isDragging());
    // This begin comes while the first pointer is dragging. It must neither take over the drag nor
    // move its start, so the next move gives (230 - 200, 90 - 40) = (30, 50).
    send(0, 900, 900, 2);
    send(1, 230, 90, 1);
    EXPECT_FLOAT_EQ(m()[12], 30);
    EXPECT_FLOAT_EQ(m()[13], 50);
    send(1, 800, 800, 2);
    EXPECT_FLOAT_EQ(m()[12], 30) << "a second finger does not move the widget";

    // The limits apply to the transform's translation: for this 400 by 200 widget on the 2048 by
    // 1280 board, element 12 stays within 0 to 1648 and element 13 within -80 to 1000. Here 100 -
    // 200 = -100 is raised to 0.
    send(1, 100, 90, 1);
    EXPECT_FLOAT_EQ(m()[12], 0) << "the left edge stops at the board's";
    send(1, 100, 2000, 1);
    EXPECT_FLOAT_EQ(m()[13], 1280 - 200 - 80) << "the bottom stays 80 above the board's";
    send(1, 3000, 2000, 1);
    EXPECT_FLOAT_EQ(m()[12], 2048 - 400);
    send(1, 3000, -3000, 1);
    EXPECT_FLOAT_EQ(m()[13], -80) << "the top may rise 80 above the board";
    send(2, 3000, -3000, 1);
    EXPECT_FALSE(grip->isDragging());
}

// A new page is current while the screen still shows the one before (its show waits for the
// render thread): a widget dragged there then is moved on the page shown, its model there taking
// the transform its view shows, not looked for on the page that comes.
TEST_F(PageHandles, ADragBeforeANewPageShowsMovesTheWidgetsModelOnThePageShown) {
    selectImageAt({0, 80, 400, 200});
    const auto grip = m_handles->getWidgetHandleView()->getPart(View::kHandleMove);
    const auto model = m_page->findChild(m_image->getId());
    ASSERT_TRUE(model);
    // The model starts far from where the view is, so the comparison at the end can hold only if
    // the drag has written the view's transform into this model.
    VLCore::Matrix4 elsewhere;
    elsewhere.translate(999, 999, 0);
    model->setTransform(elsewhere);
    // Set as the executor thread sets it: its show is posted to the render thread.
    std::thread([] {
        EXPECT_TRUE(VLCore::DataHub::instance()->getTopic()->setPage(VLTest::numberedPage(2, 3)));
    }).join();
    // The test rests on this state: once the new page is shown, the drag would no longer fall
    // between the two pages.
    ASSERT_TRUE(m_board->isPageShowPending());
    for (const int state : {0, 1, 2}) {
        auto info = touch(state, state == 0 ? 200 : 230, state == 0 ? 40 : 90);
        grip->onSingleTouch(info);
    }
    // Compared with what the view shows, not with fixed numbers, so the check does not depend on
    // how far the drag went.
    const VLCore::Matrix4& shown = m_image->getWorldTransform().getMatrix();
    EXPECT_FLOAT_EQ(model->getTransform()[12], shown[12]);
    EXPECT_FLOAT_EQ(model->getTransform()[13], shown[13]);
}

TEST_F(PageHandles, ClampingUsesTheXScaleForBothVerticalLimits) {
    const Rect bounds(0, 0, 400, 200);
    const struct {
        float m0, m12, m13;
        float expected12, expected13;
    } cases[] = {
        {2, -10, 2000, 0, 1280 - 400 - 160},
        {0.5f, 1900, -100, 2048 - 200, -40},
        {1, 10, 20, 10, 20},
    };
    for (const auto& c : cases) {
        VLCore::Matrix4 m;
        m[0] = m[5] = c.m0;
        m[12] = c.m12;
        m[13] = c.m13;
        View::HandleSubview::clampToBoard(m, bounds, 2048, 1280);
        EXPECT_FLOAT_EQ(m[12], c.expected12) << c.m0;
        EXPECT_FLOAT_EQ(m[13], c.expected13) << c.m0;
    }
}

TEST_F(PageHandles, RemovingOrClearingTheSelectedWidgetDropsItsHandles) {
    selectImageAt({100, 300, 400, 200});
    // The selection depends on the id removed: another id must leave the handles alone.
    scene()->removeWidgetView(VLCore::Guid(VLTest::idText(41)));
    EXPECT_EQ(m_handles->getSelectedView(), m_image) << "another widget went";
    scene()->removeWidgetView(m_image->getId());
    EXPECT_FALSE(m_handles->getSelectedView());

    // The image was removed above, so clearing the whole page view needs a new widget to be
    // selected.
    const auto second = addWidget(VLTest::imageWidgetJson(VLTest::idText(42), 2));
    m_handles->select(second);
    scene()->getPageView()->clear();
    EXPECT_FALSE(m_handles->getSelectedView());
}

TEST_F(PageHandles, BringingToFrontWithSelectionSelectsAndClosesThePopup) {
    const auto other = std::make_shared<View::TextView>(nullptr);
    m_handles->select(m_image);
    m_handles->showPopup();
    // The second argument decides about the selection: with true the view is selected and the
    // pop-up closed, with false the selection stays as it was.
    scene()->getPageView()->bringSubviewToFront(other, true);
    EXPECT_EQ(m_handles->getSelectedView(), other) << "selected though not a subview";
    EXPECT_FALSE(m_handles->isPopupShown());
    scene()->getPageView()->bringSubviewToFront(m_image, false);
    EXPECT_EQ(m_handles->getSelectedView(), other);
}

TEST_F(PageHandles, ATopicChangeOrTheCloseOfTheSelectedLiveVideoDropsTheSelection) {
    selectImageAt({100, 300, 400, 200});
    m_handles->showPopup();
    m_board->onTopicChanged(VLCore::TopicMonitor::kClosing);
    m_board->executeUICommands();  // when this is not the render thread
    EXPECT_FALSE(m_handles->getSelectedView());
    EXPECT_FALSE(m_handles->isPopupShown());

    // The stream name is also the widget's id, which is how the close command below can reach this
    // video.
    const std::string stream = "0a1b2c3d-0000-4000-8000-00000000abcd";
    const auto video = addWidget(VLTest::widgetJson("LiveVideoWidget", stream, 2));
    ASSERT_TRUE(video);
    m_handles->select(video);
    const auto close = VLCore::makeLiveCommand();
    close->setType(VLCore::Command::LiveCommand::kClose);
    close->setStreamName(stream);
    close->execute();
    EXPECT_FALSE(m_handles->getSelectedView());
    EXPECT_EQ(video->getState(), UIElement::kRemoved);
}

TEST_F(PageHandles, TheZoomViewAndTheWidgetShownAloneTakeTheWidgetsHandlesUntilTheyEnd) {
    const auto video =
        addWidget(VLTest::widgetJson("LiveVideoWidget", "0a1b2c3d-0000-4000-8000-00000000abcd", 2));
    ASSERT_TRUE(video);
    // Returns a function that builds a new command at each call, so a table entry holds no command
    // that has already run.
    const auto uiCommand = [](int kind) {
        return [kind] {
            auto command = std::make_shared<VLCore::Command::UICommand>();
            command->setType(kind);
            command->execute();
        };
    };
    const auto standalone = [this](bool open) {
        return [this, open] {
            VLCore::Command::StandaloneViewCommand command(open);
            command.setView(m_image);
            command.execute();
        };
    };
    const struct {
        const char* what;
        std::function<void()> off, on;
        // Widgets that join the page meanwhile take the board's flag.
        bool boardFlagWhileOff;
    } cases[] = {
        {"zoom view", uiCommand(VLCore::Command::kEnterZoomView),
         uiCommand(VLCore::Command::kLeaveZoomView), false},
        {"widget shown alone", standalone(true), standalone(false), true},
    };
    // Counts up across the cases, because the widget that joined in the first is still on the page
    // in the second and ids must not repeat.
    int nextId = 50;
    for (const auto& c : cases) {
        selectImageAt({100, 300, 400, 200});
        c.off();
        EXPECT_FALSE(m_handles->getSelectedView()) << c.what;
        EXPECT_EQ(m_board->areWidgetHandlesEnabled(), c.boardFlagWhileOff) << c.what;
        const auto joined = addWidget(VLTest::imageWidgetJson(VLTest::idText(nextId++), 3));
        ASSERT_TRUE(joined);
        EXPECT_EQ(joined->areHandlesEnabled(), c.boardFlagWhileOff) << c.what;
        // These views were there before the handles were taken away. Each has its own flag
        // cleared, and select() then refuses it even when the board's flag is still set.
        for (const auto& view : {m_image, video}) {
            EXPECT_FALSE(view->areHandlesEnabled()) << c.what;
            m_handles->select(view);
            EXPECT_FALSE(m_handles->getSelectedView()) << c.what;
        }

        c.on();
        EXPECT_TRUE(m_board->areWidgetHandlesEnabled()) << c.what;
        // The widget that joined meanwhile must end up enabled too, whether it joined with its
        // flag cleared or set.
        for (const auto& view : {m_image, video, joined}) {
            EXPECT_TRUE(view->areHandlesEnabled()) << c.what;
            m_handles->select(view);
            EXPECT_EQ(m_handles->getSelectedView(), view) << c.what;
        }
    }
}

// Passing means that neither thread crashes or hangs: between two calls the other thread may drop
// the selection, the handles or the pop-up, so nothing is checked inside the loop.
TEST(HandleContainerConcurrency, TheExecutorClearsTheSelectionWhileTheGuiSelectsAndLaysOut) {
    HandleContainerView container(nullptr);
    const auto image = imageAt({100, 300, 400, 200});
    std::atomic<bool> done{false};
    std::thread executor([&] {
        while (!done) {
            container.clearSelection();
            container.hidePopup();
        }
    });
    for (int frame = 0; frame < 300; ++frame) {
        container.select(image);
        container.showPopup();
        layout(container);
        // The result is dropped on purpose; the call is there to read the selection while the
        // other thread clears it.
        container.getSelectedView();
    }
    done = true;
    executor.join();
    // The GUI loop may have selected after the executor's last clear, so the state is brought to a
    // known end before the checks.
    container.clearSelection();
    container.hidePopup();
    EXPECT_FALSE(container.getSelectedView());
    EXPECT_FALSE(container.isPopupShown());
}

// The manipulation executor replays another participant's move of the selected widget while
// the GUI thread lays its handles out: each frame sees the old place or the new one, whole.
TEST(HandleContainerConcurrency, TheHandlesFollowAWidgetTheExecutorMoves) {
    HandleContainerView container(nullptr);
    const auto image = imageAt({100, 300, 400, 200});
    container.select(image);
    VLCore::Matrix4 moved;
    // The scale also acts on the translation: x becomes (100 + 500) * 2 = 1200, y (300 + 200) * 2
    // = 1000, and the size 800 by 400. Both places are at least 300 wide, so the outline is the
    // widget's box without widening.
    moved.translate(500.0f, 200.0f).scale(2.0f);
    const Rect places[2] = {{100, 300, 400, 200}, {1200, 1000, 800, 400}};
    std::atomic<bool> done{false};
    std::thread executor([&] {
        for (int step = 0; !done; ++step) image->setTransform(step % 2 ? moved : VLCore::Matrix4());
    });
    // Counts frames whose outline is neither place, such as the old origin with the new size. The
    // comparison can be exact because the coordinates are whole numbers that a float holds without
    // error.
    int torn = 0;
    for (int frame = 0; frame < 300; ++frame) {
        layout(container);
        const Rect outline = container.getRectangleHandleView()->getBounds();
        if (outline != places[0] && outline != places[1]) ++torn;
    }
    done = true;
    executor.join();
    EXPECT_EQ(torn, 0);
    // The executor may have stopped on either transform, so the final place is set here, after the
    // join.
    image->setTransform(moved);
    layout(container);
    expectRect(container.getRectangleHandleView()->getBounds(), places[1], "the last move");
}
