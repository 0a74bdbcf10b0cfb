/*
 * Runs page and widget commands against a board with a main screen, and checks what changes in the
 * view or page model, what is sent to the session and what the application is told. The base
 * fixture builds the topic, its page, the screen and one stroke; the derived one adds a document
 * and a text block with their views. Sending is asynchronous, so sent messages are collected by
 * running a step and then waiting for a marker pushed behind it. Notices are compared as exact
 * lists, which is why set-up ends by clearing them.
 */
#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/command/action_status_command.h"
#include "core/command/live_command.h"
#include "core/command/ui_command.h"
#include "core/datamodel/office_widget.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/json_data.h"
#include "render/color_element.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/action_status_view.h"
#include "render/view/markable_view.h"
#include "render/view/office_view.h"
#include "render/view/single_page_view.h"
#include "render/view/widget_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/recording_session.h"
#include "support/source_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace VLCore;
using nlohmann::json;

namespace {

// A marker action sent after the tested step: the sync service sends in push order, so the
// messages before it are the step's.
std::vector<json> sentBefore(const std::function<void()>& step, VLTest::RecordingSession& session) {
    // The counter gives every call its own marker name. With a fixed name, a second call in the
    // same test could be satisfied at once by the first call's marker, still last in the list, and
    // would miss its own messages.
    static int markers = 0;
    const std::string name = "marker " + std::to_string(++markers);
    // Messages already recorded are skipped by this index. One that was pushed earlier but is not
    // yet recorded would be counted as the step's, so a test that sends something beforehand has
    // to wait for it first.
    const size_t before = session.actions().size();
    step();
    auto marker = std::make_shared<Command::UICommand>();
    marker->setType(Command::kDeletePage);
    marker->setParameter(name);
    marker->execute();
    // The wait ends when the newest action is this call's marker. An action object without a
    // CommandParameter yields null here and just does not match.
    EXPECT_TRUE(session.waitForActions([&](const std::vector<std::string>& actions) {
        return !actions.empty() && json::parse(actions.back())["CommandParameter"] == name;
    }));
    const auto texts = session.actions();
    std::vector<json> messages;
    // Stopping one short of the end leaves the marker out: with before at 2 and four texts
    // recorded, just the text at index 2 is returned. Writing i + 1 < size also avoids the
    // unsigned wrap that size - 1 would give on an empty list.
    for (size_t i = before; i + 1 < texts.size(); ++i) messages.push_back(json::parse(texts[i]));
    return messages;
}

// The board shows a page with one stroke on its main screen.
class PageViewCommands : public VLTest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        DataHub::instance()->createTopic("room");
        DataHub::instance()->getTopic()->setPage(VLTest::numberedPage(1, 3));
        m_board = getChannelBoard();
        m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
        m_view = m_board->getMainScreen()->getPageScene()->getPageView();
        auto stroke = std::make_shared<DataModel::Stroke>();
        stroke->setId(newGuid());
        stroke->finish();
        m_view->getMarkableView()->addStroke(stroke);
        // Must stay last: notices raised while the page and the screen are set up would otherwise
        // appear in the exact lists the tests compare.
        VLTest::clearAppNotifications();
    }
    // Undoes SetUp from the inside out: first the screen that shows the page, then the topic that
    // holds it, then the session underneath.
    void TearDown() override {
        m_board->releaseScreen("PRIMARY");
        DataHub::instance()->closeTopic();
        SessionFixture::TearDown();
    }

    // The broadcast flag keeps its default, so the command counts as made on this board. Tests
    // that play a command received from another participant call setBroadcast(false) on the
    // result.
    std::shared_ptr<Command::UICommand> command(int kind, const std::string& parameter = "") {
        auto made = std::make_shared<Command::UICommand>();
        made->setType(kind);
        made->setParameter(parameter);
        return made;
    }
    size_t strokes() const { return m_view->getMarkableView()->getStrokes().size(); }

    std::shared_ptr<ChannelBoard> m_board;
    std::shared_ptr<VLRender::View::SinglePageView> m_view;
};

}  // namespace

// The colour text has alpha first: ff is alpha, then 33, 66 and 99 are red, green and blue. Red is
// therefore 0x33 / 255 = 0.2 and blue 0x99 / 255 = 0.6; reading the text as red first would give
// 1.0 and 0.66.
TEST_F(PageViewCommands, ChangeBackgroundColoursThePageViewAndSendsCode7) {
    const auto sent = sentBefore([&] { m_board->changeBackground("#ff336699"); }, session());
    const auto& colour = m_view->getBackground()->getColor();
    EXPECT_NEAR(colour.r(), 0x33 / 255.0f, 1e-6);
    EXPECT_NEAR(colour.b(), 0x99 / 255.0f, 1e-6);
    // An assertion that ends the test, because the lines below index sent[0].
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["CommandCode"], 7);
    EXPECT_EQ(sent[0]["CommandParameter"], "#ff336699");
    EXPECT_EQ(sent[0]["targetId"], m_view->getId().str());
}

TEST_F(PageViewCommands, ClearPageSendsCode12OnlyWhenMadeHere) {
    // A received clear empties the page as a local one does, but must not be sent on to the
    // session it came from.
    auto received = command(Command::kClearPage);
    received->setBroadcast(false);
    EXPECT_TRUE(sentBefore([&] { received->execute(); }, session()).empty());
    EXPECT_EQ(strokes(), 0u);

    // The first clear left the page empty, so a new stroke is needed for the second count of zero
    // to prove anything.
    auto stroke = std::make_shared<DataModel::Stroke>();
    stroke->setId(newGuid());
    m_view->getMarkableView()->addStroke(stroke);
    const auto sent = sentBefore([&] { command(Command::kClearPage)->execute(); }, session());
    EXPECT_EQ(strokes(), 0u);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["CommandCode"], 12);
}

TEST_F(PageViewCommands, SetBackgroundTellsTheApplicationEvenWhatDoesNotParse) {
    command(Command::kSetBackground, "#ff0000ff")->execute();
    EXPECT_FLOAT_EQ(m_view->getBackground()->getColor().b(), 1.0f);
    // The text is no colour the view can parse, yet it is passed to the application unchanged. The
    // list below therefore holds two notices, in the order the commands ran.
    command(Command::kSetBackground, "blue")->execute();
    EXPECT_EQ(VLTest::appNotifications(),
              (std::vector<std::string>{"notify_background_color_changed(#ff0000ff)",
                                        "notify_background_color_changed(blue)"}));
}

// Closing a live video and deleting a widget also give the widgets their handles back, as the
// zoom view takes them away.
TEST_F(PageViewCommands, ClosedLiveVideoAndDeletedWidgetLeaveThePageModel) {
    // Two videos are needed: one is closed and later deleted, while the other stays on the page as
    // the witness whose handles can still be inspected afterwards.
    const std::string videoId = VLTest::idText(50);
    const std::string keptId = VLTest::idText(51);
    m_board->insertVideoWidget("", keptId, 0, 0, Rect(400, 80, 160, 90));
    m_board->insertVideoWidget("", videoId, 0, 0, Rect(0, 80, 320, 180));
    const auto kept = std::dynamic_pointer_cast<VLRender::View::WidgetView>(
        m_board->getMainScreen()->findViewById(Guid(keptId)));
    ASSERT_NE(kept, nullptr);
    // True when both the board's flag and the remaining widget's own flag are on, so restoring
    // just one of them fails the test.
    const auto handlesOn = [&] {
        return m_board->areWidgetHandlesEnabled() && kept->areHandlesEnabled();
    };
    m_board->setWidgetHandlesEnabled(false);
    // Checked one by one, since handlesOn() is already false when a single flag is off and would
    // not show that the board passed the change on to the widget.
    ASSERT_FALSE(m_board->areWidgetHandlesEnabled());
    ASSERT_FALSE(kept->areHandlesEnabled());
    // Each insert sends its widget action; what follows is counted once it is out.
    const auto insertsSent = [&](long inserts) {
        // Counts the recorded actions carrying the closed video's id. The other video was inserted
        // earlier, so by push order its action is out too once this one is. Without the wait, a
        // late insert action could slip into the messages that sentBefore attributes to the close.
        return session().waitForActions([&](const std::vector<std::string>& texts) {
            return std::count_if(texts.begin(), texts.end(), [&](const std::string& text) {
                       return json::parse(text).value("_id", "") == videoId;
                   }) >= inserts;
        });
    };
    ASSERT_TRUE(insertsSent(1));
    ASSERT_NE(m_board->getCurrentPage()->findChild(Guid(videoId)), nullptr);
    auto close = makeLiveCommand();
    // The stream name is the widget's id in text form, which is how closing the stream leads to
    // the widget to remove.
    close->setStreamName(videoId);
    close->setType(Command::LiveCommand::kClose);
    const auto sent = sentBefore([&] { close->execute(); }, session());
    EXPECT_TRUE(handlesOn()) << "after a live video's close";
    EXPECT_EQ(m_board->getCurrentPage()->findChild(Guid(videoId)), nullptr);
    // Closing sends a single action with code 1, carrying the stream name and aimed at the page
    // view, not at the widget.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["CommandCode"], 1);
    EXPECT_EQ(sent[0]["CommandParameter"], videoId);
    EXPECT_EQ(sent[0]["targetId"], m_view->getId().str());

    // The same id is inserted again, now that the close has freed it. The earlier insert action is
    // still recorded, so the wait is for a count of two.
    m_board->insertVideoWidget("", videoId, 0, 0, Rect(0, 80, 320, 180));
    ASSERT_TRUE(insertsSent(2));
    m_board->setWidgetHandlesEnabled(false);
    ASSERT_FALSE(handlesOn());
    auto remove = command(Command::kDeleteWidget, videoId);
    remove->setTargetId(m_view->getId());
    // The command is left at its default broadcast setting and still sends nothing, unlike the
    // clear command above.
    EXPECT_TRUE(sentBefore([&] { remove->execute(); }, session()).empty())
        << "the poster sends its own";
    EXPECT_TRUE(handlesOn()) << "after a deletion";
    EXPECT_EQ(m_board->getCurrentPage()->findChild(Guid(videoId)), nullptr);
}

TEST_F(PageViewCommands, ActionStatusCommandMovesTheRemoteParticipantsBadge) {
    const Guid user = newGuid();
    Command::ActionStatusCommand show;
    show.setView(m_view);
    show.setKind(1);
    show.setPhase(0);
    show.setUser(user);
    // The badge is filed under the participant's id, so it can be looked up by that id below. Its
    // vertical offset, matrix element 13 in column-major order, is expected to be 165, which is 35
    // less than the point's y of 200.
    show.setPoint(DataModel::StylusPoint(300, 200, 0.5f));
    show.execute();
    const auto badge =
        std::dynamic_pointer_cast<VLRender::View::ActionStatusView>(m_view->getNamedSubview(user));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getUserId(), user) << "with the participant";
    EXPECT_EQ(badge->getLocalTransform().getMatrix()[13], 165.0f);
}

// The page also shows a three-page document and a text block.
class WidgetCommands : public PageViewCommands {
protected:
    // The resource is registered and its PDF copied into the fixture's directory, named by its
    // md5, before the widgets are placed, so both exist by the time the document's view is made.
    void SetUp() override {
        PageViewCommands::SetUp();
        const std::string md5 = "00112233445566778899aabbccddeeff";
        auto resource = std::make_shared<VLCache::ResourceInfo>(newGuid().str(), "pages.pdf",
                                                                "pages.pdf", md5, false);
        VLCache::ResourceService::instance().addResource(resource);
        std::filesystem::copy_file(VLTest::sourcePath("tests/data/media/three_pages.pdf"),
                                   m_dir.file(md5 + ".pdf"));
        m_document->setId(Guid(VLTest::idText(60)));
        m_document->setBounds(Rect(0, 80, 60, 100));
        m_document->getResourceId() = resource->getResourceId();
        m_text->fromJson(JsonData(VLTest::widgetJson("TextWidget", VLTest::idText(61), 9)));
        m_text->setParentId(m_view->getId());
        // A widget goes into the page model first and then gets a view. Both are needed: the model
        // is what the page holds, the view is what findViewById returns.
        const auto place = [this](const std::shared_ptr<DataModel::BaseWidget>& widget) {
            m_board->getCurrentPage()->addWidget(widget);
            m_view->addWidgetView(widget);
        };
        place(m_document);
        place(m_text);
        // Looked up by the model's id, so this works once the document has been placed. A null
        // result ends set-up here, before a test could use the pointer.
        m_office = std::dynamic_pointer_cast<VLRender::View::OfficeView>(
            m_board->getMainScreen()->findViewById(m_document->getId()));
        ASSERT_NE(m_office, nullptr);
        VLTest::clearAppNotifications();
    }
    void TearDown() override {
        // The resource service is shared by the whole process, so the entry would otherwise still
        // be registered when the next test runs.
        VLCache::ResourceService::instance().clear();
        PageViewCommands::TearDown();
    }

    std::shared_ptr<DataModel::OfficeWidget> m_document =
        std::make_shared<DataModel::OfficeWidget>();
    std::shared_ptr<DataModel::TextWidget> m_text = std::make_shared<DataModel::TextWidget>();
    std::shared_ptr<VLRender::View::OfficeView> m_office;
};

TEST_F(WidgetCommands, AReceivedGoToPageTurnsTheDocumentItNames) {
    ASSERT_EQ(m_office->getCurrentPage(), 1);
    // The rows run in order on one document, and shown is the page after each. The first turns it
    // from 1 to 3; the next two leave it at 3, one for want of a target and one because a local
    // command is sent instead of applied; the last turns it to 2. Reordering rows changes the
    // expected values.
    const struct {
        bool broadcast;
        Guid target;
        int page;
        int shown;
    } cases[] = {
        {false, m_document->getId(), 3, 3},
        {false, Guid(), 2, 3},              // no target: nothing
        {true, m_document->getId(), 2, 3},  // made here it asks for a board page
        {false, m_document->getId(), 2, 2},
    };
    for (const auto& c : cases) {
        auto turn = command(Command::kGoToPage);
        turn->setBroadcast(c.broadcast);
        turn->setTargetId(c.target);
        turn->setIntParameter(c.page);
        const auto sent = sentBefore([&] { turn->execute(); }, session());
        // The view and the model have to agree after each row, including the rows that change
        // nothing.
        EXPECT_EQ(m_office->getCurrentPage(), c.shown) << c.page;
        EXPECT_EQ(m_document->getPageNumber(), c.shown) << c.page;
        EXPECT_EQ(sent.size(), c.broadcast ? 1u : 0u) << c.page;
    }
    EXPECT_TRUE(VLTest::appNotifications().empty()) << "not shown alone: nothing to tell";
}

TEST_F(WidgetCommands, OnAMenuScreenTextOpensTheEditorAndDocumentsOpenAlone) {
    const auto screen = m_board->getMainScreen();
    screen->openWidgetMenu(m_text->getId());
    // Runs the command that opening the menu gave rise to; the notice and the standalone view are
    // checked after this call.
    m_board->executeUICommands();
    EXPECT_EQ(
        VLTest::appNotifications(),
        std::vector<std::string>{"notify_text_block_event(" + VLTest::idText(61) +
                                 ",hello,#ff000000,#00ffffff,18,0," + VLTest::idText(1) + ")"});
    EXPECT_EQ(screen->getStandaloneWidgetView(), nullptr) << "text never opens alone";

    VLTest::clearAppNotifications();
    screen->openWidgetMenu(m_document->getId());
    m_board->executeUICommands();
    EXPECT_EQ(screen->getStandaloneWidgetView(), m_office);
    // The last braces hold the page state: page 1 of 3 and the file name. The page turn below
    // reports the same fields with page 2.
    EXPECT_EQ(VLTest::appNotifications(),
              std::vector<std::string>{"notify_enter_single_view_mode(0," + VLTest::idText(60) +
                                       ",pages.pdf,{0 1 10 9 11 5 16},{1,3,true,pages.pdf})"});

    // A page turn received for the document shown alone is told to the application.
    VLTest::clearAppNotifications();
    auto turn = command(Command::kGoToPage);
    turn->setBroadcast(false);
    turn->setTargetId(m_document->getId());
    turn->setIntParameter(2);
    // Depends on the document having been opened alone above. The same received command on a
    // document shown within the page gives no notice, as the previous test checks.
    turn->execute();
    EXPECT_EQ(VLTest::appNotifications(),
              std::vector<std::string>{"notify_doc_page_number_changed(2,3,true,pages.pdf)"});
}
