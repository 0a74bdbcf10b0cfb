#include "app/panel_fixture.h"
#include "app/recording_board_engine.h"

#include "clouddiskservice/CloudDiskService.h"
#include "clouddiskservice/MeetCloudDisk.h"
#include "clouddiskservice/MeetCloudStackWidget.h"
#include "file/dir_model.h"
#include "file/dir_model_cache.h"
#include "file/file_command_bar.h"
#include "file/file_explorer.h"
#include "file/file_item_delegate.h"
#include "file/file_listview.h"
#include "service/whiteboardsvc.h"
#include "support/leak_check.h"
#include "widget/commandbar.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <clocale>

using mardusk::velorin::clouddiskservice::CloudDiskService;
using mardusk::velorin::file::model::dir_model;
using mardusk::velorin::file::model::dir_model_cache;
using mardusk::velorin::file::model::node_model;
using mardusk::velorin::service::whiteboardsvc;
using mardusk::velorin::widget::ButtonType;
using mardusk::velorin::widget::CommandBar;
using mardusk::velorin::widget::file_explorer;
using mardusk::velorin::widget::file_item_delegate;
using mardusk::velorin::widget::MeetCloudDisk;
using mardusk::velorin::widget::MeetCloudStackWidget;
using VLTest::AppWorld;
using json = nlohmann::json;

namespace {

constexpr const char* kCatalogPath = "/FileServer/group/getResourceList";
constexpr const char* kGroupPath = "/MeetingServer/file/getMyFileGroupId";
constexpr const char* kNullSession = "00000000-0000-0000-0000-000000000000";

// The checksum is derived from the id, so r1 has md5-r1 and the expected engine calls can be
// written out by hand. Width and height stay 0 for a file that has no picture size.
json file_entry(const char* id, const char* name, int width = 0, int height = 0) {
    return {{"name", name},       {"resourceId", id}, {"fileMd5", std::string("md5-") + id},
            {"fileSize", 10},     {"width", width},   {"height", height},
            {"url", "http://f/x"}};
}

// The root holds the directory "Docs" (7) and four files; Docs holds one picture.
json scripted_disk() {
    // Catalogs are keyed by their id as text. In the root, Docs becomes row 0 and r1 to r5 become
    // rows 1 to 5; the tests address them by these numbers, so a new entry shifts their
    // expectations.
    return {{"0",
             {{"catalogId", 0},
              {"catalogs", {{{"name", "Docs"}, {"catalogId", 7}, {"higherId", 0}}}},
              {"resources",
               {file_entry("r1", "Report.DOCX"), file_entry("r2", "photo.JPEG", 640, 480),
                file_entry("r3", "readme"), file_entry("r4", "a.pdf.png"),
                file_entry("r5", "报告.pdf")}}}},
            {"7",
             {{"catalogId", 7},
              {"name", "Docs"},
              {"superId", 0},
              {"catalogs", json::array()},
              {"resources", {file_entry("d1", "chart.png", 300, 200)}}}}};
}

size_t catalog_requests(int catalogId) {
    size_t count = 0;
    // The closing & keeps catalog 7 from matching 70. It relies on another field following
    // catalogId in the body, as fileGroupId does.
    for (const auto& request : VLTest::requests_to(kCatalogPath))
        count += request.body.contains(QString("&catalogId=%1&").arg(catalogId));
    return count;
}

class FileExplorerTest : public VLTest::BoardTest {
protected:
    void SetUp() override {
        VLTest::register_panel_art();
        BoardTest::SetUp();
        // The explorer fetches the root while it is being constructed, so the disk has to be
        // scripted before a test builds one.
        AppWorld::get().stand_in().command({{"cmd", "cloudDisk"}, {"catalogs", scripted_disk()}});
    }
    void TearDown() override {
        AppWorld::get().stand_in().httpFault(kCatalogPath, "");
        AppWorld::get().stand_in().command({{"cmd", "cloudDisk"}, {"catalogs", scripted_disk()}});
        BoardTest::TearDown();
    }

    QString row_name(file_explorer& explorer, int row) {
        return explorer.list()->model()->index(row, 0).data(dir_model::name_role).toString();
    }
    // What a double click on the row raises.
    void activate(file_explorer& explorer, int row) {
        // Raising the view's own signal needs no hit testing, so the explorer need not be shown or
        // laid out.
        emit explorer.list()->doubleClicked(explorer.list()->model()->index(row, 0));
    }

    // The order matters: the facade holds the engine's address, so the engine is built before it
    // and destroyed after it. Explorers are locals of the tests and go before all three.
    VLTest::RecordingBoardEngine m_engine;
    whiteboardsvc m_board{&m_engine};
    dir_model_cache m_cache;
};

// Nothing waits here because opening is synchronous: both requests are recorded and the rows
// filled by the time the constructor returns.
TEST_F(FileExplorerTest, OpeningFetchesTheGroupThenTheRootDirectoriesBeforeFiles) {
    file_explorer explorer(nullptr, &m_board, &m_cache);
    // The newest request is the one compared, as the log may still hold those of earlier tests.
    const auto group = VLTest::requests_to(kGroupPath);
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(group.back().body, QString("sessionId=") + kNullSession);
    const auto catalog = VLTest::requests_to(kCatalogPath);
    ASSERT_FALSE(catalog.empty());
    // A single arg() fills both places of %1, so the expected group id is "group-" followed by the
    // session id.
    EXPECT_EQ(catalog.back().body,
              QString("sessionId=%1&catalogId=0&fileGroupId=group-%1").arg(kNullSession));
    QStringList rows;
    for (int row = 0; row < explorer.list()->model()->rowCount(); ++row)
        rows << row_name(explorer, row);
    EXPECT_EQ(rows, (QStringList{"Docs", "Report.DOCX", "photo.JPEG", "readme", "a.pdf.png",
                                 "报告.pdf"}));
    EXPECT_EQ(explorer.command_bar()->path(), "根目录");

    // A sub-directory starts with the way back, which opens its parent from the cache.
    activate(explorer, 0);
    EXPECT_EQ(explorer.current()->catalog_id(), 7);
    EXPECT_EQ(row_name(explorer, 0), "返回上级目录");
    EXPECT_EQ(row_name(explorer, 1), "chart.png");
    // Counted after the descent, so the comparison below covers the way back alone.
    const size_t rootFetches = catalog_requests(0);
    // Row 0 is the way back now, no longer Docs, so the same call goes up instead of down.
    activate(explorer, 0);
    EXPECT_EQ(explorer.current()->catalog_id(), 0);
    EXPECT_EQ(catalog_requests(0), rootFetches);
}

TEST_F(FileExplorerTest, ADoubleClickedFilePlacesItThroughTheBoardFacade) {
    file_explorer explorer(nullptr, &m_board, &m_cache);
    activate(explorer, 1);
    activate(explorer, 2);
    // r1 carries 0 x 0 and gets 800 x 600, while r2 keeps its own 640 x 480. Both land at 100,
    // 100.
    EXPECT_EQ(m_engine.calls,
              (QStringList{"insertCloudFile(r1, Report.DOCX, md5-r1, 100, 100, 800, 600)",
                           "insertCloudFile(r2, photo.JPEG, md5-r2, 100, 100, 640, 480)"}));
}

// The cloud-disk shell that no window shows: the explorer is all it lays out; its command bar is
// built and placed nowhere.
TEST_F(FileExplorerTest, TheCloudDiskShellHoldsTheExplorerAndAnUnplacedCommandBar) {
    MeetCloudDisk disk;
    disk.show();
    // Equal minimum and maximum widths are what fix the shell's width.
    EXPECT_EQ(disk.minimumWidth(), MeetCloudDisk::kWidth);
    EXPECT_EQ(disk.maximumWidth(), MeetCloudDisk::kWidth);
    EXPECT_TRUE(disk.explorer()->isVisible());
    CommandBar* commands = disk.command_bar();
    ASSERT_NE(commands, nullptr);
    // Having no parent, the bar would be a window of its own if shown; its buttons exist all the
    // same.
    EXPECT_EQ(commands->parentWidget(), nullptr);
    EXPECT_FALSE(commands->isVisible());
    EXPECT_NE(commands->find_button(ButtonType::cloud_disk_22), nullptr);
    EXPECT_NE(commands->find_button(ButtonType::cloud_disk_23), nullptr);
}

TEST_F(FileExplorerTest, ATapPlacesAFileToo) {
    file_explorer explorer(nullptr, &m_board, &m_cache);
    explorer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&explorer));
    auto* list = explorer.list();
    // Views put off their layout; forcing it now gives visualRect a real rectangle to find the
    // centre of.
    list->doItemsLayout();
    const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
    // Static, so that the process registers one touch device however often the test is repeated.
    static QTouchDevice* screen = QTest::createTouchDevice();
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // press and release arrive as two events.
    QTest::touchEvent(list->viewport(), screen).press(0, at, list->viewport());
    QTest::touchEvent(list->viewport(), screen).release(0, at, list->viewport());
    // The placement may follow the release with a delay, so the event loop is given up to 3 s.
    EXPECT_TRUE(VLTest::wait_until([&] { return !m_engine.calls.isEmpty(); }, 3000));
    EXPECT_EQ(m_engine.calls,
              QStringList{"insertCloudFile(r1, Report.DOCX, md5-r1, 100, 100, 800, 600)"});
}

TEST_F(FileExplorerTest, FilesDragTheirRecordInUtf8AndDirectoriesNothing) {
    file_explorer explorer(nullptr, &m_board, &m_cache);
    auto* model = explorer.list()->model();
    // The C locale must not touch names.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // previous is a copied string because a later setlocale call may overwrite the one the query
    // returned.
    std::setlocale(LC_ALL, "C");
    // The caller owns what mimeData returns. A directory yields an object too, one without
    // formats, so dir can be dereferenced below.
    std::unique_ptr<QMimeData> file(model->mimeData({model->index(5, 0)}));
    std::unique_ptr<QMimeData> dir(model->mimeData({model->index(0, 0)}));
    // The locale belongs to the whole process, so it is put back before anything is checked.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(file->formats(), (QStringList{"resourceId", "checkSum", "name", "width", "height"}));
    EXPECT_EQ(QString::fromUtf8(file->data("name")), "报告.pdf");
    EXPECT_EQ(file->data("resourceId"), "r5");
    EXPECT_EQ(file->data("checkSum"), "md5-r5");
    EXPECT_EQ(file->data("width"), "0");
    EXPECT_TRUE(dir->formats().isEmpty());
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model->flags(model->index(1, 0)) & Qt::ItemIsDragEnabled);

    // The round trip: the record that mimeData wrote is read back, and data without formats reads
    // as nothing.
    const auto dropped = dir_model::read_drag(file.get());
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->name, "报告.pdf");
    EXPECT_FALSE(dir_model::read_drag(dir.get()));
    // What the canvas does with it at the drop point.
    m_board.drop_cloud_file(dropped->resourceId, dropped->name, dropped->checkSum, 0.25f, 0.5f,
                            0.125f, 0.375f);
    EXPECT_EQ(m_engine.calls,
              QStringList{"dropResource(r5, 报告.pdf, md5-r5, 0.25, 0.5, 0.125, 0.375)"});
}

TEST_F(FileExplorerTest, DirectoriesAreFetchedOnceUntilARefreshAndAFailedFetchChangesNothing) {
    file_explorer explorer(nullptr, &m_board, &m_cache);
    // Counts are compared with this start, since the log may hold requests for directory 7 from
    // earlier tests. The two opens of 7 add one request and the refresh adds another, which gives
    // before + 2.
    const size_t before = catalog_requests(7);
    explorer.open_dir(7, false);
    explorer.open_dir(0, false);
    explorer.open_dir(7, false);
    EXPECT_EQ(catalog_requests(7), before + 1);
    emit explorer.command_bar()->refresh();
    EXPECT_EQ(catalog_requests(7), before + 2);
    const size_t rootFetches = catalog_requests(0);
    // The home button, unlike refresh, is served from the cache: the count for the root stays as
    // it was.
    explorer.command_bar()->home_button()->click();
    EXPECT_EQ(explorer.current()->catalog_id(), 0);
    EXPECT_EQ(catalog_requests(0), rootFetches);

    AppWorld::get().stand_in().httpFault(kCatalogPath, "drop");
    const auto shown = explorer.current();
    // Directory 99 has not been fetched before, so opening it must go to the server, where the
    // fault makes it fail. The refresh then fails for the root, which is cached.
    explorer.open_dir(99, false);
    emit explorer.command_bar()->refresh();
    // Comparing the pointers shows that the very same model is still in place, not an equal one
    // built anew.
    EXPECT_EQ(explorer.current(), shown);
    EXPECT_EQ(explorer.list()->model(), shown.get());
    EXPECT_EQ(explorer.command_bar()->path(), "根目录");
}

TEST_F(FileExplorerTest, AMalformedCatalogIsLoggedAndLeavesTheExplorerAsItWas) {
    file_explorer explorer(nullptr, &m_board, &m_cache);
    const auto shown = explorer.current();
    // In order: a directory without a name, a name that is a number, a width that is text, a
    // directory that is a string, a catalog id that is text, an answer for catalog 4 when 0 was
    // asked for, and a list in place of an object.
    const json malformed[] = {
        {{"catalogId", 0}, {"catalogs", {{{"catalogId", 3}, {"higherId", 0}}}}},
        {{"catalogId", 0}, {"resources", {{{"name", 5}, {"resourceId", "x"}}}}},
        {{"catalogId", 0},
         {"resources", {{{"name", "n"}, {"resourceId", "x"}, {"width", "wide"}}}}},
        {{"catalogId", 0}, {"catalogs", {"not an object"}}},
        {{"catalogId", "0"}},
        {{"catalogId", 4}, {"superId", 0}},
        json::array(),
    };
    for (const json& catalog : malformed) {
        // The root is the directory shown, so replacing catalog 0 is enough for the refresh to
        // meet the malformed answer.
        AppWorld::get().stand_in().command({{"cmd", "cloudDisk"}, {"catalogs", {{"0", catalog}}}});
        emit explorer.command_bar()->refresh();
        EXPECT_EQ(explorer.current(), shown) << catalog.dump();
        // Six rows are Docs and the five files of the scripted root.
        EXPECT_EQ(explorer.list()->model()->rowCount(), 6) << catalog.dump();
    }
    EXPECT_TRUE(VLTest::log_text().contains("ignored the malformed catalog 0"));
}

TEST_F(FileExplorerTest, AStalledServerCostsAtMostTheRequestTimeout) {
    file_explorer explorer(nullptr, &m_board, &m_cache);
    const auto shown = explorer.current();
    // Set after the explorer has opened, so the short limits apply to the refresh and not to the
    // first fetches.
    m_cache.set_timeouts({std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)});
    AppWorld::get().stand_in().httpFault(kCatalogPath, "stall");
    QElapsedTimer clock;
    clock.start();
    // The signal calls its slot directly and returns once the fetch has given up, so the clock
    // measures how long the caller was blocked. The bound of 20 s leaves a slow machine room and
    // still lies below the default.
    emit explorer.command_bar()->refresh();
    // A second each; without them a request waits the default 30 s.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(explorer.current(), shown);
}

TEST_F(FileExplorerTest, RowsShowTheirTypeIconAndShortenedNames) {
    file_explorer explorer(nullptr, &m_board, &m_cache);
    explorer.resize(600, 500);
    explorer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&explorer));
    // 600 was asked for above, so this shows that the explorer caps its own width.
    EXPECT_LE(explorer.width(), 500);
    const QImage picture = VLTest::save_screenshot(&explorer, "explorer");
    // The screenshot is in device pixels, the widget's width in logical ones.
    EXPECT_EQ(picture.width(), explorer.width() * picture.devicePixelRatio());
    EXPECT_TRUE(explorer.findChild<QLabel*>() != nullptr);
    QStringList labels;
    for (QLabel* label : explorer.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains("云盘"));

    auto* list = explorer.list();
    EXPECT_EQ(list->visualRect(list->model()->index(1, 0)).size(), QSize(360, 50));
    const struct {
        int row;
        const char* icon;
    } icons[] = {{0, "folder"},  {1, "word"},    {2, "picture"},
                 {3, "unknown"}, {4, "picture"}, {5, "pdf"}};
    // The icons are asked of a delegate directly, with the roles the model gives for the row,
    // instead of being searched for in the screenshot.
    file_item_delegate delegate;
    for (const auto& c : icons) {
        const QModelIndex index = list->model()->index(c.row, 0);
        const QImage expected(QString(":/assets/clouddisk_icon_%1.png").arg(c.icon));
        ASSERT_FALSE(expected.isNull()) << c.icon;
        EXPECT_EQ(expected.size(), QSize(45, 45));
        // Image comparison also compares the pixel format. The expected picture is therefore taken
        // through premultiplied ARGB and then into the format in which the delegate's pixmaps come
        // back.
        EXPECT_EQ(delegate
                      .icon_of(index.data(dir_model::is_dir_role).toBool(),
                               index.data(dir_model::type_role).toInt())
                      .toImage(),
                  expected.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .convertToFormat(delegate.icon_of(false, 0).toImage().format()))
            << c.icon;
    }

    // 25 characters are shortened to the first ten, three dots and the last ten; 24 are left
    // whole.
    EXPECT_EQ(file_item_delegate::shown_name("abcdefghij0123456789ABCDE"),
              "abcdefghij...56789ABCDE");
    EXPECT_EQ(file_item_delegate::shown_name("abcdefghij0123456789ABCD"),
              "abcdefghij0123456789ABCD");
    // The path has limits of its own: 17 characters become the first eight, three dots and the
    // last six, while 16 stay.
    explorer.command_bar()->set_path("abcdefgh123456789");
    EXPECT_EQ(explorer.command_bar()->path(), "abcdefgh...456789");
    explorer.command_bar()->set_path("abcdefgh12345678");
    EXPECT_EQ(explorer.command_bar()->path(), "abcdefgh12345678");
}

TEST(FileTypes, TheLastExtensionNamesTheType) {
    const struct {
        const char* name;
        int type;
    } cases[] = {{"Report.DOCX", 0}, {"photo.JPEG", 4}, {"readme", 5},    {"a.pdf.png", 4},
                 {"deck.pptx", 1},   {"sheet.xlsx", 2}, {"paper.pdf", 3}, {"scan.bmp", 4}};
    // Upper and lower case count alike, a name without an extension gets 5, and a.pdf.png is a
    // picture by its last extension.
    for (const auto& c : cases) EXPECT_EQ(node_model::type_of(c.name), c.type) << c.name;
}

class CloudDiskTest : public VLTest::BoardTest {
protected:
    void TearDown() override {
        AppWorld::get().stand_in().httpFault("/FileServer/cloudDisk/fileList", "");
        BoardTest::TearDown();
    }
    // Returns the one reply to a request. After the first arrives it keeps waiting 300 ms, so that
    // a second callback would be counted and fail the check; without any reply it returns an empty
    // object instead of reading the front of an empty vector.
    QJsonObject reply_of(CloudDiskService& service) {
        std::vector<QJsonObject> replies;
        service.file_list([&replies](QJsonObject reply) { replies.push_back(reply); });
        EXPECT_TRUE(VLTest::wait_until([&] { return !replies.empty(); }));
        VLTest::wait_until([] { return false; }, 300);
        EXPECT_EQ(replies.size(), 1u);
        return replies.empty() ? QJsonObject() : replies.front();
    }
};

TEST_F(CloudDiskTest, TheListIsPostedBySessionAndRepliesComeOnceWhole) {
    AppWorld::get().stand_in().command(
        {{"cmd", "cloudDisk"}, {"files", {{{"url", "http://f/1"}}, {{"url", "http://f/2"}}}}});
    CloudDiskService service;
    const QJsonObject reply = reply_of(service);
    EXPECT_EQ(reply.value("result").toObject().value("files").toArray().size(), 2);
    const auto requests = VLTest::requests_to("/FileServer/cloudDisk/fileList");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().body, "sessionId=S");
    EXPECT_TRUE(requests.back().head.contains("application/x-www-form-urlencoded"));

    // Whatever the fault does to the reply on its way, the callback must still run once, with both
    // files.
    AppWorld::get().stand_in().httpFault("/FileServer/cloudDisk/fileList", "split");
    EXPECT_EQ(reply_of(service).value("result").toObject().value("files").toArray().size(), 2);
    // A redirect is not followed but reported: no transport error, and the status as it came.
    AppWorld::get().stand_in().httpFault("/FileServer/cloudDisk/fileList", "302");
    EXPECT_EQ(reply_of(service),
              (QJsonObject{{"state", false}, {"neterrcode", 0}, {"httpStatus", 302}}));
}

TEST_F(CloudDiskTest, ARefusedPortIsATransportFailure) {
    const quint16 closed = VLTest::free_port();
    VLTest::ServerConfigChange change([closed](QJsonObject& config) {
        // toObject() returns a copy, so the edited server object has to be stored back into the
        // configuration.
        QJsonObject server = config["server"].toObject();
        server["file"] = QString("http://127.0.0.1:%1").arg(closed);
        config["server"] = server;
    });
    CloudDiskService service;
    // With no HTTP answer there is no httpStatus at all, which tells this failure from the 302
    // above.
    EXPECT_EQ(reply_of(service), (QJsonObject{{"state", false}, {"neterrcode", 1}}));
}

// The page shell fetches the list on its own manager and leaves nothing behind when it goes.
TEST_F(CloudDiskTest, ThePagesFetchTheListAndLeaveNothingBehind) {
    // Earlier tests may have left requests in the log, so the page's own fetch shows as growth
    // over this count.
    const size_t before = VLTest::requests_to("/FileServer/cloudDisk/fileList").size();
    {
        MeetCloudStackWidget pages;
        EXPECT_EQ(pages.count(), 1);
        ASSERT_TRUE(VLTest::wait_until(
            [&] { return VLTest::requests_to("/FileServer/cloudDisk/fileList").size() > before; }));
        EXPECT_EQ(VLTest::requests_to("/FileServer/cloudDisk/fileList").back().body, "sessionId=S");
        // Time for the reply to be handled while the pages still exist.
        VLTest::wait_until([] { return false; }, 200);
    }
    // Objects given to deleteLater go when the event loop handles them; without this they would
    // still be alive when the leaks are counted.
    VLTest::run_deferred_deletes();
    EXPECT_FALSE(VLTest::leaksFound());
}

}  // namespace
