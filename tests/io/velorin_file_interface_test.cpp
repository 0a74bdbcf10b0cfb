#include "io/velorin_file_interface.h"
#include "io/velorin_menu_interface.h"

#include "cache/local_resource_cache.h"
#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/action/base_action.h"
#include "core/command/ui_command.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/md5.h"
#include "io/velorin_service.h"
#include "render/media/image_source.h"
#include "render/scene/main_screen.h"
#include "render/scene/widget_scene.h"
#include "render/view/office_view.h"
#include "render/view/text_view.h"
#include "render/view/widget_container_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/eventually.h"
#include "support/image_writer.h"
#include "support/recording_session.h"
#include "support/source_path.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"
#include "support/widget_on_page.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

using nlohmann::json;
using VLCore::Guid;
using VLIO::VelorinFileInterface;
using VLTest::idText;

namespace {

// Passed for cloud files, which are known to the client by id, name and MD5 only; no local content
// has to match it.
constexpr const char* kMd5 = "0123456789abcdef0123456789abcdef";

// A shown page and the stand-in as the meeting's file server.
class FileFacade : public VLTest::SessionFixture {
protected:
    // Session id idText(9) and group id idText(8) are the values the request checks look for in
    // queries and forms, so changing either here means changing those checks too.
    void SetUp() override {
        SessionFixture::SetUp();
        // Records outlive a test in this singleton; one left under the same id would be found and
        // reused instead of a new one being made.
        VLCache::ResourceService::instance().clear();
        auto& engine = VLIO::VelorinService::instance();
        engine.setSessionId(idText(9).c_str());
        m_board = engine.getChannelBoard();
        m_board->setFileGroupId(Guid(idText(8)));
        VLIO::ServerInfo file;
        file.set("127.0.0.1", m_server.portText().c_str(), "http");
        engine.setServer("file", file);
    }
    void TearDown() override {
        VLIO::VelorinService::instance().setServer("file", VLIO::ServerInfo());
        VLCache::ResourceService::instance().clear();
        SessionFixture::TearDown();
    }

    // The screen exists before the page is set, so widgets placed afterwards get a view. Code that
    // needs a page without views calls openPage alone.
    void showPage() {
        m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
        openPage();
    }

    // A current page that no screen shows: no view fetches what is placed on it.
    void openPage() {
        // A topic left in the hub is reused, but the page is a new one. Its id is idText(1), which
        // the tests expect as parent of what they place.
        auto* hub = VLCore::DataHub::instance();
        if (!hub->getTopic()) hub->createTopic("room");
        hub->getTopic()->setPage(VLTest::numberedPage(1, 1));
    }

    // A grey picture of 40 x 20 pixels under that name, as if picked on this machine.
    std::string chosenPicture(const std::string& name) {
        VLTest::PngPicture picture;
        picture.width = 40;
        picture.height = 20;
        picture.colorType = PNG_COLOR_TYPE_RGB;
        // Three bytes for each RGB pixel, 40 * 20 * 3 = 2400 in all; the same value in the three
        // channels gives grey.
        picture.rows.assign(40 * 20 * 3, 90);
        const std::string path = m_dir.file(name);
        VLTest::writePng(path, picture);
        return path;
    }

    // The widget messages sent so far.
    std::vector<json> sentWidgets(size_t count) {
        // The wait counts messages of any kind and the filter comes after it, so the result can
        // hold fewer widgets than count, or more. A timeout is only an EXPECT failure and the
        // function still returns, which is why callers check the size before indexing.
        EXPECT_TRUE(session().waitForActions(
            [count](const std::vector<std::string>& actions) { return actions.size() >= count; }));
        std::vector<json> widgets;
        for (const auto& text : session().actions()) {
            const json message = json::parse(text);
            if (message["packetType"] == VLCore::kPacketWidget) widgets.push_back(message);
        }
        return widgets;
    }

    // The method and path of every request the file server saw.
    std::vector<std::string> requestLines() {
        // The order of the requests is kept, since callers compare positions as well as counts.
        std::vector<std::string> lines;
        for (const auto& request : m_server.fileRequests())
            lines.push_back(request["method"].get<std::string>() + " " +
                            request["path"].get<std::string>());
        return lines;
    }

    std::shared_ptr<VLCore::ChannelBoard> m_board;
    VLTest::StandIn m_server;
};

}  // namespace

// Files are placed by absolute position and by fractions of the board, and both ways must keep the
// widget's top at 80 or lower down the page.
TEST_F(FileFacade, CloudFilesArePlacedBelowTheToolbarAndCopiedIntoTheGroup) {
    showPage();
    // One value above the limit, one on it and one just past it: 20 is moved to 80, 80 stays, and
    // 81 stays, so the limit is a minimum and not a fixed offset.
    const struct {
        int y;
        float placedY;
    } cases[] = {{20, 80}, {80, 80}, {81, 81}};
    for (size_t i = 0; i < std::size(cases); ++i)
        VelorinFileInterface::insertCloudFile(idText(10 + i).c_str(), "a.png", kMd5, 10, cases[i].y,
                                              200, 100);
    // A drop at the very top lands below the toolbar whatever the board's height.
    m_board->setBoardSize(1000, 500);
    // The position and size are fractions of the 1000 x 500 board: x runs from 0.5 * 1000 = 500 to
    // 500 + 0.2 * 1000 = 700. The top of 0 is raised to 80 and the height is 0.1 * 500 = 50, so
    // the bottom is at 130.
    VelorinFileInterface::dropResource(idText(20).c_str(), "a.png", kMd5, 0.5f, 0.0f, 0.2f, 0.1f);

    const auto widgets = sentWidgets(4);
    // Fatal on purpose, because the checks below index the messages up to 3.
    ASSERT_EQ(widgets.size(), 4u);
    // Where the others place them: the widget's rectangle moved by its transform.
    for (size_t i = 0; i < std::size(cases); ++i) {
        // With x 10 and width 200 the right edge is 210. The height stays 100 after the top is
        // moved, so the widget is shifted and not cut.
        EXPECT_EQ(widgets[i]["matrixData"], (json{{"x0", 10.0},
                                                  {"x1", 210.0},
                                                  {"y0", cases[i].placedY},
                                                  {"y1", cases[i].placedY + 100}}))
            << cases[i].y;
    }
    EXPECT_EQ(widgets[3]["matrixData"],
              (json{{"x0", 500.0}, {"x1", 700.0}, {"y0", 80.0}, {"y1", 130.0}}));
    // This board holds them as the others will, each with its view.
    const auto placed = m_board->getCurrentPage()->getWidgets();
    ASSERT_EQ(placed.size(), 4u);
    for (size_t i = 0; i < placed.size(); ++i) {
        // The id is made during insertion, so the local widget and the sent message must agree on
        // it; otherwise later commands from others would not find the widget.
        EXPECT_EQ(placed[i]->getId().str(), widgets[i]["_id"]);
        EXPECT_NE(m_board->getMainScreen()->findViewById(placed[i]->getId()), nullptr) << i;
    }

    // Each file is copied into the group; the views here fetch what they show.
    const auto requests = m_server.fileRequests();
    const auto lines = requestLines();
    // Counted and not compared as a whole list, because fetches by the views can fall between the
    // copies. There is no wait here, so the copies must have reached the server by this point.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "POST /FileServer/group/copy"), 4);
    EXPECT_EQ(lines.at(0), "POST /FileServer/group/copy");
    // The form is compared as one string, so the order of the fields counts too.
    EXPECT_EQ(requests[0]["form"],
              "resourceId=" + idText(10) + "&sessionId=" + idText(9) + "&fileGroupId=" + idText(8));
    const auto record = VLCache::ResourceService::instance().findResource(Guid(idText(10)));
    ASSERT_NE(record, nullptr);
    // Filed as on the server: what the view fetches is then up to the file server.
    EXPECT_TRUE(record->isUploaded());
}

TEST_F(FileFacade, CloudRecordsAreReusedAndOfficeDocumentsAwaitTheirConversion) {
    // Unshown, so that a view's fetch cannot move the statuses on before they are looked at.
    openPage();
    // A record that already exists under the id about to be inserted, with another name and an
    // upload still marked as running.
    auto known =
        std::make_shared<VLCache::ResourceInfo>(idText(11), "known.png", "known.png", kMd5, false);
    known->setStatus(VLCache::kStatusUploading);
    VLCache::ResourceService::instance().addResource(known);
    VelorinFileInterface::insertCloudFile(idText(11).c_str(), "other.pdf", kMd5, 0, 0, 10, 10);
    // Inserting from the cloud means the server has the file, so the running upload status gives
    // way to success.
    EXPECT_EQ(known->getStatus(), VLCache::kStatusSuccess);
    // Compares shared pointers: the service must still hold this very object, not a new record
    // with the same id.
    EXPECT_EQ(VLCache::ResourceService::instance().findResource(Guid(idText(11))), known);

    // The name has two dots, so only the last ending, docx, may decide the file's kind. A Word
    // document has to be converted before it can be shown.
    VelorinFileInterface::insertCloudFile(idText(12).c_str(), "report.final.docx", kMd5, 0, 0, 10,
                                          10);
    const auto word = VLCache::ResourceService::instance().findResource(Guid(idText(12)));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->getStatus(), VLCache::kStatusAwaitingConversion);
    // Waiting for conversion still counts as uploaded; the two states do not exclude each other.
    EXPECT_TRUE(word->isUploaded());
}

TEST_F(FileFacade, LocalPicturesAreUploadedAndShownAtOnce) {
    const std::string path = chosenPicture("chosen.png");
    const std::string md5 = VLCore::fileMd5(path);

    // Without a page nothing is shown, yet the upload still goes.
    VelorinFileInterface::insertLocalFile(idText(30).c_str(), "chosen.png", md5.c_str(),
                                          path.c_str(), 0, 0, 100, 100);
    // The second insertion expects the group to hold the file already, so the first one's check,
    // upload and registration must be finished before it starts.
    ASSERT_TRUE(VLTest::eventually([&] { return m_server.fileRequests().size() == 3; }));

    showPage();
    VelorinFileInterface::insertLocalFile(idText(31).c_str(), "chosen.png", md5.c_str(),
                                          path.c_str(), 10, 20, 100, 100);
    const auto widgets = m_board->getCurrentPage()->getWidgets();
    ASSERT_EQ(widgets.size(), 1u);
    // The first message sent belongs to the second insertion, which shows that the one made
    // without a page sent no widget.
    EXPECT_EQ(sentWidgets(1).at(0)["_id"], widgets[0]->getId().str());
    EXPECT_EQ(widgets[0]->getParentId().str(), idText(1));
    // The width is kept and the height follows the picture.
    EXPECT_EQ(widgets[0]->getBounds().width(), 100.0f);
    // A 40 x 20 picture at width 100 gets the height 100 * 20 / 40 = 50; the 100 asked for is not
    // used.
    EXPECT_EQ(widgets[0]->getBounds().height(), 50.0f);
    // The y of 20 that was asked for lies above the limit and is raised to it.
    EXPECT_EQ(widgets[0]->getBounds().y(), VLCore::DataModel::Page::kPlacedBoundsTop);
    const auto record = VLCache::ResourceService::instance().findResource(Guid(idText(31)));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isDirectPath());

    // The group holds the file by now: the second insertion is not uploaded again.
    ASSERT_TRUE(VLTest::eventually([&] { return m_server.fileRequests().size() == 5; }));
    const auto lines = requestLines();
    // The second run goes from the existence check straight to addResource. An upload between them
    // would mean the server's answer was ignored.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "GET /FileServer/group/exist", "POST /FileServer/file/upload",
                         "POST /FileServer/group/addResource", "GET /FileServer/group/exist",
                         "POST /FileServer/group/addResource"}));
    // Index 4 is the second addResource. The file is shared, but it is registered again under the
    // new resource id.
    const std::string form = m_server.fileRequests()[4]["form"];
    EXPECT_NE(form.find("resourceId=" + idText(31)), std::string::npos);
    EXPECT_NE(form.find("fileGroupId=" + idText(8)), std::string::npos);
}

// A file inserted while the current page is on no screen yet (the board just entered) is held
// and sent all the same: its upload goes, so the others must hear of its widget; the view that
// shows the page later shows it too.
TEST_F(FileFacade, ALocalFileInsertedBeforeThePageIsShownIsSentAndShownLater) {
    const std::string path = chosenPicture("early.png");
    const std::string md5 = VLCore::fileMd5(path);

    openPage();
    VelorinFileInterface::insertLocalFile(idText(32).c_str(), "early.png", md5.c_str(),
                                          path.c_str(), 10, 20, 100, 100);
    // Read straight after the call: the board holds the widget without waiting for the upload or
    // for a screen.
    const auto widgets = m_board->getCurrentPage()->getWidgets();
    ASSERT_EQ(widgets.size(), 1u);
    const auto sent = sentWidgets(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["_id"], widgets[0]->getId().str());
    // The message names its page, so the others can place the widget although no screen here shows
    // it.
    EXPECT_EQ(sent[0]["pageId"], idText(1));
    EXPECT_EQ(widgets[0]->getParentId().str(), idText(1));

    // The screen comes after the widget, so its view has to be built from what the page already
    // holds.
    m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    EXPECT_TRUE(VLTest::eventually(
        [&] { return m_board->getMainScreen()->findViewById(widgets[0]->getId()) != nullptr; }));
}

TEST_F(FileFacade, InsertedPictureIsUploadedThenFetchedIntoAnEmptyCache) {
    showPage();
    VLTest::PngPicture picture;
    picture.width = 8;
    picture.height = 8;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    picture.rows.assign(8 * 8 * 3, 120);
    // A folder apart from m_dir, where the downloaded copy is looked for at the end; the picked
    // file cannot be mistaken for it.
    VLTest::TempDir chosen;
    const std::string path = chosen.file("holiday.png");
    VLTest::writePng(path, picture);
    const std::string md5 = VLCore::fileMd5(path);
    const std::string resourceId = idText(2);

    VelorinFileInterface::insertLocalFile(resourceId.c_str(), "holiday.png", md5.c_str(),
                                          path.c_str(), 0, 0, 80, 80);
    ASSERT_TRUE(VLTest::eventually([&] { return m_server.fileRequests().size() == 3; }));
    const json requests = m_server.fileRequests();
    EXPECT_EQ(requests[0]["path"], "/FileServer/group/exist");
    // Compared as a whole, so the order of the parameters is fixed as well.
    EXPECT_EQ(requests[0]["query"], "name=holiday.png&md5=" + md5 + "&fileGroupId=" + idText(8) +
                                        "&sessionId=" + idText(9));
    EXPECT_EQ(requests[1]["path"], "/FileServer/file/upload");
    const json& parts = requests[1]["parts"];
    // The session id goes in the multipart body, ahead of the file.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["name"], "sessionId");
    EXPECT_EQ(parts[0]["value"], idText(9));
    EXPECT_EQ(parts[1]["name"], "file");
    EXPECT_EQ(parts[1]["filename"], "holiday.png");
    EXPECT_EQ(parts[1]["md5"], md5);
    EXPECT_EQ(requests[2]["path"], "/FileServer/group/addResource");
    const std::string form = requests[2]["form"];
    // rfind with position 0 can match only at the start, so this is a prefix test. The value of
    // fileId comes last and is left open.
    EXPECT_EQ(form.rfind("sessionId=" + idText(9) + "&fileGroupId=" + idText(8) +
                             "&resourceId=" + resourceId +
                             "&catalogId=0&resourceName=holiday.png"
                             "&fileId=",
                         0),
              0u)
        << form;

    // Another participant's view: the board names the resource, the cache is empty.
    VLCache::ResourceService::instance().clear();
    auto record = std::make_shared<VLCache::ResourceInfo>(resourceId, "holiday.png", "holiday.png",
                                                          md5, false);
    // With a cached copy there would be no download, and the fourth request read below would not
    // exist.
    ASSERT_FALSE(VLCache::LocalResourceCache::instance()->isCached(record));
    // The source is bound by id alone, so the record must be in the service before bindResource
    // looks for it.
    VLCache::ResourceService::instance().addResource(record);
    auto source = std::make_shared<VLRender::Media::ImageSource>();
    ASSERT_TRUE(source->bindResource(record->getResourceId()));
    // Present means that the file has arrived; it becomes ready only through load() further down.
    ASSERT_TRUE(VLTest::eventually(
        [&] { return source->getState() == VLRender::Media::BaseSource::kPresent; }));
    // Index 3 follows the three upload requests.
    const json download = m_server.fileRequests().at(3);
    EXPECT_EQ(download["path"], "/FileServer/resource/download");
    EXPECT_EQ(download["query"],
              "sessionId=" + idText(9) + "&resourceId=" + resourceId + "&fileGroupId=" + idText(8));
    // The cached file is named after its MD5 plus the ending, and hashing its content must give
    // that same name back.
    EXPECT_EQ(VLCore::fileMd5(m_dir.file(md5 + ".png")), md5);
    EXPECT_TRUE(source->load());
    EXPECT_EQ(source->getState(), VLRender::Media::BaseSource::kReady);
}

TEST_F(FileFacade, TextBlocksArePlacedAndDeletedByCommand) {
    const std::string block = idText(40);
    // Without a current page the call reports false and sends nothing; the exact count of two
    // messages at the end depends on that.
    EXPECT_FALSE(VelorinFileInterface::insertText(block.c_str(), "hello", "#FF212121", "#00000000",
                                                  24, 0, 0, 300, 60));
    showPage();
    EXPECT_TRUE(VelorinFileInterface::insertText(block.c_str(), "hello", "#FF212121", "#00000000",
                                                 24, 5, 10, 300, 60));
    ASSERT_EQ(m_board->getCurrentPage()->getWidgets().size(), 1u);
    const auto placed = m_board->getCurrentPage()->getWidgets()[0];
    // The y of 10 is raised to 80, the same limit as for files.
    EXPECT_EQ(placed->getBounds().y(), 80.0f);
    EXPECT_EQ(placed->getParentId().str(), idText(1));
    ASSERT_EQ(sentWidgets(1).size(), 1u);

    // The id is handed over in upper case, yet the widget must be found and the sent command must
    // carry the id as idText writes it. The unsigned char parameter is needed because toupper is
    // undefined for negative values.
    std::string upper = block;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Code 11 goes in here, while the message that goes out carries CommandCode 1; the two
    // numberings are not the same.
    VelorinFileInterface::sendWidgetCommand(11, upper, idText(1));
    EXPECT_EQ(m_board->getCurrentPage()->getWidgets().size(), 1u) << "runs at the next paint";
    // Runs the queued deletion now, in place of the next paint.
    m_board->executeUICommands();
    EXPECT_TRUE(m_board->getCurrentPage()->getWidgets().empty());

    // Exactly two messages, the inserted block and its deletion.
    ASSERT_TRUE(session().waitForActions(
        [](const std::vector<std::string>& actions) { return actions.size() == 2; }));
    const json deleted = json::parse(session().actions()[1]);
    EXPECT_EQ(deleted["packetType"], VLCore::kPacketCommand);
    EXPECT_EQ(deleted["CommandCode"], 1);
    EXPECT_EQ(deleted["CommandParameter"], block);
    EXPECT_EQ(deleted["targetId"], idText(1));
}

TEST_F(FileFacade, BackPassWithoutAWidgetShownAloneAnswersStateZero) {
    showPage();
    const std::string answer = VelorinFileInterface::backpassCurrentFile();
    // The answer is compared with its line breaks and indentation, so a change of layout alone
    // fails the test.
    EXPECT_EQ(answer, "\n        {\n            \"state\":0\n        }\n        ");
    EXPECT_EQ(answer.size(), 51u);
}

namespace {

// The cached file's name and the widget's resource both use this value. They have to stay equal,
// or the document is not found in the cache.
constexpr const char* kPdfMd5 = "00112233445566778899aabbccddeeff";

// A three-page document on the shown page, its file in the cache, shown alone on page 2.
class DocumentShownAlone : public FileFacade {
protected:
    // The order matters: the page is shown, the file is put in the cache, and only then is the
    // widget added. A fatal failure here makes gtest skip the test body, so the tests can use
    // m_office without checking it.
    void SetUp() override {
        FileFacade::SetUp();
        showPage();
        m_board->executeUICommands();
        // Copied before the widget exists, because the rendered page is asserted right after
        // adding it, with no wait for a download.
        std::filesystem::copy_file(VLTest::sourcePath("tests/data/media/three_pages.pdf"),
                                   m_dir.file(std::string(kPdfMd5) + ".pdf"));
        json document = VLTest::widgetJson("OfficeWidget", idText(50), 3);
        document["resourceInfo"] = VLTest::resourceJson(idText(5003), "PDF", "pages.pdf", kPdfMd5);
        // Starting on 2 of 3 leaves one turn forward before the last page is reached.
        document["currentPageNumber"] = 2;
        m_office = std::dynamic_pointer_cast<VLRender::View::OfficeView>(
            VLTest::addWidgetToPage(*m_board, *m_board->getCurrentPage(), document));
        ASSERT_TRUE(m_office);
        ASSERT_TRUE(m_office->getPageView()) << "the page is rendered";
        m_office->enterStandalone();
        // The view is expected to be the standalone one only after the queued commands have run.
        m_board->executeUICommands();
        ASSERT_EQ(m_board->getMainScreen()->getStandaloneWidgetView(), m_office);
    }

    // Picks messages by a key they contain: "text" for text blocks, "CommandCode" for commands. It
    // is static so that a lambda without captures can call it while waiting.
    static std::vector<json> sentWith(const std::string& key,
                                      const std::vector<std::string>& actions) {
        std::vector<json> found;
        for (const auto& text : actions) {
            const json message = json::parse(text);
            if (message.contains(key)) found.push_back(message);
        }
        return found;
    }
    // Follows the screen and its scene without null checks, so it may be called only after
    // showPage.
    VLRender::View::WidgetContainerView& container() {
        return *m_board->getMainScreen()->getWidgetScene()->getContainerView();
    }
    // A view marked as removed can still be in the list of subviews, so it is left out of the
    // count.
    size_t textViews() {
        size_t count = 0;
        for (const auto& view : container().getSubviews())
            if (std::dynamic_pointer_cast<VLRender::View::TextView>(view) &&
                view->getState() != VLRender::UIElement::kRemoved)
                ++count;
        return count;
    }

    std::shared_ptr<VLRender::View::OfficeView> m_office;
};

}  // namespace

TEST_F(DocumentShownAlone, LeavesSingleViewThroughTheMenuFacade) {
    VLIO::VelorinMenuInterface::exitSingleView();
    // As with entering, leaving is checked once the queue has run.
    m_board->executeUICommands();
    EXPECT_FALSE(m_board->getMainScreen()->getStandaloneWidgetView());
    EXPECT_FALSE(m_office->isStandalone());

    // Nothing is shown alone now: a second call changes nothing.
    VLIO::VelorinMenuInterface::exitSingleView();
    m_board->executeUICommands();
    EXPECT_FALSE(m_board->getMainScreen()->getStandaloneWidgetView());
}

// While a document is shown alone, a text block belongs to the document page on screen, and an
// update must name the document or it is dropped.
TEST_F(DocumentShownAlone, UpdatingABlockOnItStampsThePageOnScreen) {
    const std::string block = idText(60);
    ASSERT_TRUE(VelorinFileInterface::insertText(block.c_str(), "hello", "#FF212121", "#00000000",
                                                 24, 5, 10, 300, 60));
    // The last argument is the document's id, the widget shown alone, not the id of the board's
    // page.
    VelorinFileInterface::updateText(block.c_str(), "edited", "#FF212121", "#00000000", 30, 0, 0,
                                     320, 70, idText(50).c_str());
    ASSERT_TRUE(session().waitForActions(
        [](const std::vector<std::string>& actions) { return actions.size() >= 2; }));
    const auto texts = sentWith("text", session().actions());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]["currentPageNumber"], 2) << "inserted on the page on screen";
    EXPECT_EQ(texts[1]["text"], "edited");
    EXPECT_EQ(texts[1]["fontSize"], 30);
    // The update carries the page number again, so receivers can tell which document page the
    // block is on.
    EXPECT_EQ(texts[1]["currentPageNumber"], 2);
    EXPECT_EQ(texts[1]["targetId"], idText(50));
    const auto view =
        std::dynamic_pointer_cast<VLRender::View::TextView>(container().findViewById(Guid(block)));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getTextWidget()->getText(), "edited");
    // The new size is taken as given, while the y of 0 is raised to 80, as on insertion.
    EXPECT_EQ(view->getBounds(), VLCore::Rect(0, 80, 320, 70));

    // idText(77) is neither the page, idText(1), nor the document, idText(50), so the text must
    // stay as it was.
    VelorinFileInterface::updateText(block.c_str(), "elsewhere", "#FF212121", "#00000000", 30, 0, 0,
                                     320, 70, idText(77).c_str());
    EXPECT_EQ(view->getTextWidget()->getText(), "edited") << "neither the page nor the widget";
}

TEST_F(DocumentShownAlone, TurnsItsPagesShowingEachPagesTextBlocks) {
    ASSERT_TRUE(VelorinFileInterface::insertText(idText(60).c_str(), "on two", "#FF212121",
                                                 "#00000000", 24, 5, 10, 300, 60));
    EXPECT_EQ(textViews(), 1u);
    // Posts and runs the command at once, so the page and the text views can be checked right
    // after each turn.
    const auto turn = [this](int kind) {
        auto command = std::make_shared<VLCore::Command::UICommand>();
        command->setType(kind);
        m_board->postUICommand(command);
        m_board->executeUICommands();
    };
    // Drops what the setup may have reported, since the list is later compared as a whole.
    VLTest::clearAppNotifications();
    turn(VLCore::Command::kNextDocumentPage);
    EXPECT_EQ(m_office->getCurrentPage(), 3);
    EXPECT_EQ(textViews(), 0u) << "page 3 has no text";
    // At page 3 of 3 the turn has no effect: it adds neither a notification nor a message, so
    // three turns leave two of each.
    turn(VLCore::Command::kNextDocumentPage);
    EXPECT_EQ(m_office->getCurrentPage(), 3) << "the last page";
    turn(VLCore::Command::kPreviousDocumentPage);
    EXPECT_EQ(textViews(), 1u) << "page 2's block again";
    // The first number is the new page and the second the page count: 3 of 3, then 2 of 3.
    EXPECT_EQ(VLTest::appNotifications(),
              (std::vector<std::string>{"notify_doc_page_number_changed(3,3,true,)",
                                        "notify_doc_page_number_changed(2,3,true,)"}));
    ASSERT_TRUE(session().waitForActions([](const std::vector<std::string>& actions) {
        return sentWith("CommandCode", actions).size() >= 2;
    }));
    const auto pages = sentWith("CommandCode", session().actions());
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& page : pages) {
        // A page turn goes out as code 5, aimed at the document, with the new page number as text
        // in CommandParameter.
        EXPECT_EQ(page["CommandCode"], 5);
        EXPECT_EQ(page["targetId"], idText(50));
    }
    EXPECT_EQ(pages[0]["CommandParameter"], "3");
    EXPECT_EQ(pages[1]["CommandParameter"], "2");
}
