#include "render/scene/widget_scene.h"

#include "core/action/manipulation_action.h"
#include "core/action/text_action.h"
#include "core/command/ui_command.h"
#include "core/datamodel/office_widget.h"
#include "core/datamodel/page.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/board_style.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/json_data.h"
#include "render/context.h"
#include "render/gesture/gesture.h"
#include "render/gesture/gesture_kind.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/button_background_view.h"
#include "render/view/handle_container_view.h"
#include "render/view/markable_view.h"
#include "render/view/office_view.h"
#include "render/view/single_page_view.h"
#include "render/view/text_content_view.h"
#include "render/view/text_view.h"
#include "render/view/widget_container_scale_button.h"
#include "render/view/widget_container_view.h"
#include "render/view/widget_view.h"
#include "support/action_json.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/recording_session.h"
#include "support/widget_on_page.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VLRender;
using nlohmann::json;
using View::ButtonBackgroundView;
using View::WidgetContainerView;
using VLCore::Rect;

namespace {

constexpr int64_t kStart = 5000 * VLCore::kTicksPerMillisecond;

template <typename T>
std::vector<std::shared_ptr<T>> subviewsOf(const View::BaseView& view) {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& subview : view.getSubviews())
        if (auto typed = std::dynamic_pointer_cast<T>(subview)) found.push_back(typed);
    return found;
}

void expectMatrix(const VLCore::Matrix4& m, float scale, float x, float y, const char* what) {
    EXPECT_NEAR(m[0], scale, 1e-4) << what;
    EXPECT_NEAR(m[5], scale, 1e-4) << what;
    EXPECT_NEAR(m[12], x, 1e-2) << what;
    EXPECT_NEAR(m[13], y, 1e-2) << what;
}

std::shared_ptr<VLCore::DataModel::TextWidget> textBlock(int n, int documentPage) {
    auto text = std::make_shared<VLCore::DataModel::TextWidget>();
    text->setId(VLCore::Guid(VLTest::idText(n)));
    text->setBounds(Rect(10, 20, 100, 40));
    text->setCurrentPageNumber(documentPage);
    return text;
}

// The board's main screen (no GL) on a 1920 x 1080 canvas shows page 1 of 3 with an 800 x 600
// picture; the picture's glides run on the test's clock. What the board sends is recorded.
class StandaloneWidget : public VLTest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        VLCore::DataHub::instance()->createTopic("room");
        m_page = VLTest::numberedPage(1, 3);
        VLCore::DataHub::instance()->getTopic()->setPage(m_page);
        m_board = VLCore::getChannelBoard();
        m_board->createMainScreen(0, "PRIMARY", 1920, 1080, nullptr);
        m_board->executeUICommands();
        json picture = VLTest::imageWidgetJson(VLTest::idText(40), 1);
        picture["left"] = 0;
        picture["top"] = 80;
        picture["width"] = 800;
        picture["height"] = 600;
        m_image = addWidget(picture);
        ASSERT_TRUE(m_image);
        m_image->setAnimationClock([this] { return m_ticks; });
        VLTest::clearAppNotifications();
    }
    void TearDown() override {
        m_board->clearUICommands();
        m_board->releaseScreen("PRIMARY");
        VLCore::DataHub::instance()->closeTopic();
        SessionFixture::TearDown();
    }

    std::shared_ptr<View::WidgetView> addWidget(const json& widgetJson) {
        return VLTest::addWidgetToPage(*m_board, *m_page, widgetJson);
    }
    MainScreen& screen() { return *m_board->getMainScreen(); }
    std::shared_ptr<View::SinglePageView> pageView() {
        return screen().getPageScene()->getPageView();
    }
    // Opens the picture alone and draws the first frame of its glide.
    WidgetContainerView& open() {
        m_image->enterStandalone();
        m_board->executeUICommands();
        m_image->updateAnimation();
        return *screen().getWidgetScene()->getContainerView();
    }
    void advance(int milliseconds) {
        m_ticks += milliseconds * VLCore::kTicksPerMillisecond;
        m_image->updateAnimation();
    }
    std::vector<json> commandActions() {
        std::vector<json> found;
        for (const auto& text : session().actions()) {
            const json message = json::parse(text);
            if (message.contains("CommandCode")) found.push_back(message);
        }
        return found;
    }

    int64_t m_ticks = kStart;
    std::shared_ptr<VLCore::DataModel::Page> m_page;
    std::shared_ptr<VLCore::ChannelBoard> m_board;
    std::shared_ptr<View::WidgetView> m_image;
};

}  // namespace

TEST_F(StandaloneWidget, OpensFittedInsideTheBoardWithItsButtonBarAndGlidesIn) {
    WidgetContainerView& container = open();
    const auto scene = screen().getWidgetScene();
    ASSERT_EQ(screen().getCurrentScene(), scene);
    EXPECT_EQ(scene->getSceneType(), Scene::BaseScene::kWidgetScene);
    EXPECT_EQ(screen().getStandaloneWidgetView(), m_image);
    EXPECT_EQ(scene->getCamera().getWidth(), 2048);
    EXPECT_EQ(scene->getCamera().getHeight(), 1152);
    EXPECT_EQ(container.getBounds(), Rect(0, 0, 2048, 1152));
    EXPECT_EQ(m_image->getBounds(), Rect(0, 0, 800, 600)) << "alone, without the page's margin";
    EXPECT_TRUE(m_image->isMenuEnabled());

    EXPECT_FLOAT_EQ(container.getFitScale(), 1.92f);
    EXPECT_FLOAT_EQ(container.getContentWidth(), 1536.0f);
    EXPECT_FLOAT_EQ(container.getContentHeight(), 1152.0f);
    EXPECT_FLOAT_EQ(container.getOffsetX(), 256.0f);
    EXPECT_FLOAT_EQ(container.getOffsetY(), 0.0f);
    const auto bar = container.getButtonBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->getBounds(), Rect(1800, 1062, 170, 80));
    EXPECT_EQ(bar->getZoomOutButton()->getBounds(), Rect(1815.5f, 1074, 54, 54));
    EXPECT_EQ(bar->getZoomInButton()->getBounds(), Rect(1900.5f, 1074, 54, 54));
    EXPECT_EQ(subviewsOf<ButtonBackgroundView>(container).back(), bar) << "on top of the widget";

    advance(0);
    expectMatrix(m_image->getDrawnTransform().getMatrix(), 1.0f, 0.0f, 0.0f, "starts at its place");
    advance(200);
    expectMatrix(m_image->getDrawnTransform().getMatrix(), 1.46f, 128.0f, 0.0f, "halfway");
    advance(200);
    expectMatrix(m_image->getDrawnTransform().getMatrix(), 1.92f, 256.0f, 0.0f, "fitted");
    advance(1000);
    expectMatrix(m_image->getDrawnTransform().getMatrix(), 1.92f, 256.0f, 0.0f, "and stays");
}

TEST_F(StandaloneWidget, ZoomStepsStayBetweenTheFitAndFiveTimesIt) {
    WidgetContainerView& container = open();
    advance(400);
    const auto bar = container.getButtonBar();
    const struct {
        float startScale;  // a pinch step from level 1
        std::function<void()> step;
        float level;
        float x, y;  // the picture's resulting translation
        const char* what;
    } cases[] = {
        {4.0f, [&] { bar->getZoomInButton()->onTap(0); }, 5.0f, -2816, -2304,
         "zoom-in at 4 snaps to 5, centred"},
        {1.2f, [&] { bar->getZoomOutButton()->onTap(0); }, 1.0f, 256, 0,
         "zoom-out at 1.2 snaps to the fit, centred"},
        {2.0f,
         [&] {
             container.onCtrlDrag({100, 100}, 0);
             container.onCtrlDrag({700, 100}, 1);
         },
         2.0f, 0, -576, "a pan stops at the left edge"},
        {1.0f,
         [&] {
             container.onCtrlDrag({100, 100}, 0);
             container.onCtrlDrag({700, 400}, 1);
         },
         1.0f, 256, 0, "narrower than the container: centred, no pan"},
        {2.0f,
         [&] {
             container.onCtrlDrag({700, 100}, 1);
         },
         2.0f, -512, -576, "a move without a begin pans nothing"},
    };
    for (const auto& c : cases) {
        Gesture::ZoomGesture back;
        back.setScale(0.01f);
        container.onGesture(back);
        container.onCtrlDrag({}, 2);
        ASSERT_FLOAT_EQ(container.getZoomLevel(), 1.0f);
        Gesture::ZoomGesture pinch;
        pinch.setScale(c.startScale);
        EXPECT_TRUE(container.onGesture(pinch));
        c.step();
        EXPECT_FLOAT_EQ(container.getZoomLevel(), c.level) << c.what;
        expectMatrix(m_image->getAnimationTransform().getMatrix(), 1.92f * c.level, c.x, c.y,
                     c.what);
        expectMatrix(container.getContentTransform().getMatrix(), 1.92f * c.level, c.x, c.y,
                     c.what);
    }

    Gesture::ManipulationGesture other;
    EXPECT_FALSE(container.onGesture(other)) << "only zoom steps";
}

TEST_F(StandaloneWidget, TheWheelZoomsAboutThePointerAndStopsAtFive) {
    WidgetContainerView& container = open();
    advance(400);
    container.onWheel(1.25f, {1024, 576});
    EXPECT_FLOAT_EQ(container.getZoomLevel(), 1.25f);
    expectMatrix(m_image->getAnimationTransform().getMatrix(), 2.4f, 64.0f, -144.0f,
                 "scaled about the pointer on the content");
    container.onWheel(2.0f, {10, 10});
    EXPECT_FLOAT_EQ(container.getZoomLevel(), 2.5f);
    expectMatrix(m_image->getAnimationTransform().getMatrix(), 4.8f, -896.0f, -864.0f,
                 "a pointer off the content zooms about the centre");

    Gesture::ZoomGesture toFive;
    toFive.setScale(2.0f);
    container.onGesture(toFive);
    ASSERT_FLOAT_EQ(container.getZoomLevel(), 5.0f);
    const VLCore::Matrix4 atFive = m_image->getAnimationTransform().getMatrix();
    container.onWheel(1.2f, {1000, 500});
    EXPECT_FLOAT_EQ(container.getZoomLevel(), 5.0f);
    EXPECT_EQ(m_image->getAnimationTransform().getMatrix(), atFive) << "a step up at 5: nothing";
}

TEST_F(StandaloneWidget, AReFitGlidesAgainWithOneBarAtTheNewPlaceAndNoneAfterClosing) {
    WidgetContainerView& container = open();
    const auto scene = screen().getWidgetScene();
    advance(400);
    m_board->resizeScreen("PRIMARY", 1280, 1024);
    EXPECT_EQ(container.getBounds(), Rect(0, 0, 1600, 1280));
    const auto bars = subviewsOf<ButtonBackgroundView>(container);
    ASSERT_EQ(bars.size(), 1u) << "the earlier bar would stay drawn at its old place";
    EXPECT_EQ(bars[0]->getBounds(), Rect(1352, 1190, 170, 80));
    advance(0);
    advance(400);
    expectMatrix(m_image->getDrawnTransform().getMatrix(), 2.0f, 0.0f, 40.0f, "the new fit");

    m_image->exitStandalone();
    m_board->executeUICommands();
    ASSERT_TRUE(container.isClosing());
    scene->fitToScreen(1920, 1080);
    EXPECT_EQ(subviewsOf<ButtonBackgroundView>(container), bars) << "no re-fit while closing";
}

TEST_F(StandaloneWidget, ClosingGlidesBackToThePageAndTellsTheApplication) {
    open();
    const auto annotations = m_image->getMarkableView();
    ASSERT_TRUE(annotations);
    EXPECT_FLOAT_EQ(annotations->getLocalTransform().getMatrix()[13], -80.0f)
        << "the annotations move up with the widget";
    advance(400);
    m_image->exitStandalone();
    m_board->executeUICommands();
    EXPECT_EQ(screen().getCurrentScene(), screen().getPageScene());
    EXPECT_FALSE(screen().getStandaloneWidgetView());
    EXPECT_EQ(VLTest::appNotifications().back(), "notify_leave_single_view_mode()");
    EXPECT_EQ(m_image->getBounds(), Rect(0, 80, 800, 600));
    EXPECT_FLOAT_EQ(annotations->getLocalTransform().getMatrix()[13], 0.0f);
    EXPECT_EQ(m_image->getParent(), pageView().get());

    advance(0);
    expectMatrix(m_image->getDrawnTransform().getMatrix(), 1.92f, 256.0f, 0.0f, "from the fit");
    advance(200);
    expectMatrix(m_image->getDrawnTransform().getMatrix(), 1.46f, 128.0f, 0.0f, "halfway");
    advance(200);
    EXPECT_EQ(m_image->getAnimationTransform().getMatrix(), VLCore::Matrix4())
        << "back in its place on the page";
}

TEST_F(StandaloneWidget, OpeningASecondWidgetGivesTheFirstBackToThePageWithoutALeave) {
    open();
    const auto annotations = m_image->getMarkableView();
    ASSERT_TRUE(annotations);
    advance(400);
    json second = VLTest::imageWidgetJson(VLTest::idText(41), 2);
    second["top"] = 80;
    const auto other = addWidget(second);
    ASSERT_TRUE(other);
    VLTest::clearAppNotifications();
    other->enterStandalone();
    m_board->executeUICommands();

    EXPECT_EQ(screen().getStandaloneWidgetView(), other);
    EXPECT_EQ(other->getBounds().y(), 0.0f);
    EXPECT_EQ(m_image->getBounds(), Rect(0, 80, 800, 600)) << "the page's margin again";
    EXPECT_FLOAT_EQ(annotations->getLocalTransform().getMatrix()[13], 0.0f);
    EXPECT_EQ(m_image->getParent(), pageView().get()) << "not the dropped scene's container";
    EXPECT_FALSE(m_image->isStandalone());
    const auto calls = VLTest::appNotifications();
    ASSERT_EQ(calls.size(), 1u) << "the enter of the second only";
    EXPECT_EQ(calls[0].rfind("notify_enter_single_view_mode(", 0), 0u) << calls[0];
    advance(0);
    advance(400);
    EXPECT_EQ(m_image->getAnimationTransform().getMatrix(), VLCore::Matrix4())
        << "glided back to its place, not left at the fit";

    m_image->onMenuButton();
    m_board->executeUICommands();
    EXPECT_EQ(screen().getStandaloneWidgetView(), m_image) << "the menu opens it again";
    EXPECT_EQ(other->getParent(), pageView().get());

    other->enterStandalone();
    m_board->executeUICommands();
    const auto scene = screen().getWidgetScene();
    other->enterStandalone();
    m_board->executeUICommands();
    EXPECT_EQ(screen().getWidgetScene(), scene) << "the widget shown alone stays as it is";
    EXPECT_TRUE(other->isStandalone());
}

TEST_F(StandaloneWidget, AViewWithoutAnnotationsIsNeitherShiftedNorFilteredByPage) {
    // A document whose file has not come yet has no page, hence no annotation layer.
    json document = VLTest::widgetJson("OfficeWidget", VLTest::idText(41), 2);
    document["top"] = 80;
    const auto office = std::dynamic_pointer_cast<View::OfficeView>(addWidget(document));
    ASSERT_TRUE(office);
    ASSERT_FALSE(office->getMarkableView());
    office->getWidget()->addChild(textBlock(60, 1));
    office->getWidget()->addChild(textBlock(61, 2));

    WidgetContainerView container(std::make_shared<Context>());
    container.setBounds(Rect(0, 0, 2048, 1152));
    ASSERT_TRUE(container.showWidgetView(office));
    EXPECT_EQ(office->getBounds().y(), 0.0f);
    EXPECT_EQ(subviewsOf<View::TextView>(container).size(), 2u) << "no page to filter by";
    container.giveBackWidgetView();
    EXPECT_EQ(office->getBounds().y(), 80.0f);
    EXPECT_FALSE(container.showWidgetView(nullptr));
}

TEST_F(StandaloneWidget, TextViewsTakeTheirTouchesTheContainerItsGesturesTheButtonsTheTaps) {
    WidgetContainerView& container = open();
    m_image->getWidget()->addChild(textBlock(60, 0));
    EXPECT_TRUE(container.addTextView(std::static_pointer_cast<VLCore::DataModel::TextWidget>(
        m_image->getWidget()->getChildren().back())));
    EXPECT_TRUE(container.addTextView(nullptr));
    const auto texts = subviewsOf<View::TextView>(container);
    ASSERT_EQ(texts.size(), 1u);

    auto& scene = *screen().getWidgetScene();
    EXPECT_EQ(scene.hitTest({50, 50}, kGestureSingleTouch, VLCore::kEditInk), texts[0]);
    EXPECT_EQ(scene.hitTest({900, 500}, kGestureManipulation, VLCore::kEditInk).get(), &container);
    EXPECT_EQ(scene.hitTest({900, 500}, kGestureCtrlDrag, VLCore::kEditWidgetScene).get(),
              &container);
    EXPECT_EQ(scene.hitTest({1830, 1090}, kGestureTap, VLCore::kEditInk),
              container.getButtonBar()->getZoomOutButton());
}

TEST_F(StandaloneWidget, APageChangeClosesTheWidgetShownAloneAndTellsTheApplication) {
    open();
    VLTest::clearAppNotifications();
    VLCore::DataHub::instance()->getTopic()->setPage(VLTest::numberedPage(2, 3));
    m_board->executeUICommands();
    EXPECT_EQ(screen().getCurrentScene(), screen().getPageScene());
    const auto calls = VLTest::appNotifications();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "notify_leave_single_view_mode()"),
              calls.end());
    EXPECT_EQ(calls.back(), "notify_page_number_changed(2,3,true)");
    EXPECT_FALSE(m_image->isStandalone());  // the next menu tap opens it again
}

TEST_F(StandaloneWidget, DeletingTheWidgetShownAloneClosesItAndTellsTheOthers) {
    open();
    const std::string id = m_image->getId().str();
    auto remove = std::make_shared<VLCore::Command::UICommand>();
    remove->setType(VLCore::Command::kDeleteWidget);
    remove->setParameter(id);
    m_board->postUICommand(remove);
    m_board->executeUICommands();

    EXPECT_EQ(screen().getCurrentScene(), screen().getPageScene());
    EXPECT_EQ(m_image->getState(), UIElement::kRemoved);
    EXPECT_FALSE(m_page->findChild(m_image->getId())) << "gone from the page";
    ASSERT_TRUE(session().waitForActions(
        [](const std::vector<std::string>& texts) { return !texts.empty(); }));
    const auto sent = commandActions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["CommandCode"], 1);
    EXPECT_EQ(sent[0]["CommandParameter"], id);
    EXPECT_EQ(sent[0]["targetId"], pageView()->getId().str());
}

TEST_F(StandaloneWidget, TextBlocksOnTheWidgetShownAloneComeAndGoWithIt) {
    WidgetContainerView& container = open();
    const auto widget = m_image->getWidget();
    auto received = textBlock(60, 0);
    received->setParentId(m_image->getId());
    EXPECT_TRUE(m_board->applyTextWidget(received)) << "the container took it";
    EXPECT_TRUE(m_board->insertTextWidget(VLCore::Guid(VLTest::idText(61)), "typed", "#ff000000",
                                          "#00ffffff", 20, Rect(30, 90, 120, 40)));
    EXPECT_EQ(widget->getChildren().size(), 2u);
    EXPECT_EQ(widget->getChildren().back()->getParentId(), m_image->getId());
    EXPECT_EQ(subviewsOf<View::TextView>(container).size(), 2u);

    // Deleted by another participant while shown: the model and the view go.
    auto remove = std::make_shared<VLCore::Command::UICommand>();
    remove->setType(VLCore::Command::kDeleteWidget);
    remove->setBroadcast(false);
    remove->setParameter(VLTest::idText(60));
    remove->setTargetId(m_image->getId());
    remove->execute();
    EXPECT_EQ(widget->getChildren().size(), 1u);
    const auto texts = subviewsOf<View::TextView>(container);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const auto& t) { return t->getState() == UIElement::kRemoved; }),
              1);
    EXPECT_EQ(screen().getCurrentScene(), screen().getWidgetScene()) << "the widget stays shown";

    // Closing keeps where the blocks were moved.
    texts[0]->setTransform(VLCore::Matrix4::affine(1, 0, 0, 1, 15, 25));
    m_image->exitStandalone();
    m_board->executeUICommands();
    EXPECT_EQ(texts[0]->getWidget()->getTransform()[12], 15.0f);
    EXPECT_EQ(texts[0]->getWidget()->getTransform()[13], 25.0f);
}

TEST_F(StandaloneWidget, AReceivedEditOfATextBlockOnItReachesItsViewWhichKeepsItsPlace) {
    WidgetContainerView& container = open();
    auto shown = textBlock(60, 0);
    shown->setParentId(m_image->getId());
    ASSERT_TRUE(m_board->applyTextWidget(shown));
    const auto view = container.findTextView(shown->getId());
    ASSERT_TRUE(view);
    view->setTransform(VLCore::Matrix4::affine(1, 0, 0, 1, 15, 25));  // dragged here

    json message = VLTest::actionJson(VLCore::kPacketText, VLTest::idText(60), VLTest::idText(8));
    message["pageId"] = m_page->getId().str();
    message["targetId"] = m_image->getId().str();
    message.update(VLTest::widgetJson("TextWidget", VLTest::idText(60), 9));
    message["widgetId"] = VLTest::idText(60);
    message["text"] = "new text";
    message["width"] = 420;
    auto edit = std::make_shared<VLCore::TextAction>();
    ASSERT_TRUE(edit->fromJson(VLCore::JsonData(message)));
    edit->setLocal(false);
    ASSERT_TRUE(edit->prepareExecutor());
    EXPECT_TRUE(edit->execute());
    EXPECT_TRUE(edit->isExecuted());

    const auto received = edit->getTextWidget();
    const auto children = m_image->getWidget()->getChildren();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], received) << "the document holds the received block";
    EXPECT_EQ(view->getTextWidget(), received) << "the view edits what the document holds";
    EXPECT_EQ(received->getText(), "new text");
    EXPECT_FLOAT_EQ(view->getBounds().width(), 420);
    EXPECT_FALSE(view->getContentView()->isPictureReady()) << "the next draw shows the new text";
    expectMatrix(view->getLocalTransform().getMatrix(), 1, 15, 25, "the view stays where it is");

    m_image->exitStandalone();
    m_board->executeUICommands();
    expectMatrix(received->getTransform(), 1, 15, 25, "the document keeps the place");
}

TEST_F(StandaloneWidget, AReceivedMoveOfATextBlockOnItMovesItsViewAndSurvivesClosing) {
    WidgetContainerView& container = open();
    auto shown = textBlock(60, 0);
    shown->setParentId(m_image->getId());
    ASSERT_TRUE(m_board->applyTextWidget(shown));
    // A block of another document page has no view now; only its model can move.
    auto hidden = textBlock(61, 2);
    hidden->setParentId(m_image->getId());
    m_image->getWidget()->addChild(hidden);
    ASSERT_FALSE(container.findTextView(hidden->getId()));

    for (const auto& block : {shown, hidden}) {
        using Sample = VLCore::SequenceData<VLCore::DataModel::MatrixData>;
        VLCore::DataModel::MatrixData from, to;
        from.set(10, 20, 110, 60);
        to.set(20, 40, 120, 80);  // bounds (10, 20, 100, 40) moved by (10, 20)
        auto move = std::make_shared<VLCore::ManipulationAction>();
        move->setTargetId(block->getId());
        move->setParentId(m_image->getId());
        move->appendSample(Sample(VLCore::kSampleBegin, from, 1000));
        move->appendSample(Sample(VLCore::kSampleEnd, to, 1010));
        ASSERT_TRUE(move->prepareExecutor());
        move->execute();
        EXPECT_TRUE(move->isExecuted());
    }
    const auto view = container.findTextView(shown->getId());
    ASSERT_TRUE(view);
    expectMatrix(view->getLocalTransform().getMatrix(), 1, 10, 20, "the shown block's view");
    expectMatrix(shown->getTransform(), 1, 10, 20, "the shown block");
    expectMatrix(hidden->getTransform(), 1, 10, 20, "the block of another document page");

    m_image->exitStandalone();
    m_board->executeUICommands();
    expectMatrix(shown->getTransform(), 1, 10, 20, "closing keeps the move");
}

TEST_F(StandaloneWidget, SaveHandsTheFileOfTheWidgetShownAloneToTheApplication) {
    auto save = std::make_shared<VLCore::Command::UICommand>();
    save->setType(VLCore::Command::kSaveFile);
    save->execute();
    EXPECT_TRUE(VLTest::appNotifications().empty()) << "nothing shown alone";
    open();
    VLTest::clearAppNotifications();
    save->execute();
    EXPECT_EQ(VLTest::appNotifications(),
              std::vector<std::string>{"notify_filepath_ready(" + m_image->getResourcePath() + "," +
                                       m_image->getResourceId() + "," + m_image->getResourceName() +
                                       ")"});
}

TEST_F(StandaloneWidget, OnlyTheTextBlocksOnItCanBeSelectedWhileAWidgetIsShownAlone) {
    const auto handles = screen().getPageScene()->getHandleContainerView();
    ASSERT_TRUE(handles);
    handles->select(m_image);
    ASSERT_EQ(handles->getSelectedView(), m_image);
    WidgetContainerView& container = open();
    EXPECT_TRUE(handles->isTextViewsOnly());
    EXPECT_FALSE(handles->getSelectedView()) << "opening drops the selection";
    handles->select(m_image);
    EXPECT_FALSE(handles->getSelectedView());

    container.addTextView(textBlock(60, 0));
    const auto text = subviewsOf<View::TextView>(container).at(0);
    handles->select(text);
    EXPECT_EQ(handles->getSelectedView(), text);
    handles->showPopup();
    ASSERT_TRUE(handles->isPopupShown());

    m_image->exitStandalone();
    m_board->executeUICommands();
    EXPECT_FALSE(handles->isTextViewsOnly());
    EXPECT_FALSE(handles->getSelectedView());
    EXPECT_FALSE(handles->isPopupShown()) << "the widget went home without its handles";
}
