/*
 * Moves files and chat texts between the chat service and a local HTTP server and checks them by
 * the service's signals and the requests the server recorded. SetUp enters a session and serves an
 * 11-byte body as resource R. A started transfer ends later, so the tests wait for its signal
 * before they read results. Jobs report through the chat service even when a test puts them in a
 * manager of its own. The service and the server outlast each test, so a fault or override set in
 * one has to be taken back.
 */
#include "app/board_fixture.h"

#include "network/download_manager.h"
#include "network/upload_manager.h"
#include "service/chat_jobs.h"
#include "service/chatsvc.h"
#include "support/qt_message_recorder.h"
#include "support/scripted_http_server.h"
#include "util/app_paths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <thread>

using mardusk::velorin::service::chatsvc;
using mardusk::velorin::service::DownloadJobInfoChat;
using VLTest::AppWorld;
namespace util = mardusk::velorin::util;

namespace {

// Transfers through the stand-in, generous for a loaded machine.
constexpr int kTransferWaitMs = 60000;

// MD5 of no bytes. It serves as a well-formed checksum and does not match the bodies moved here.
constexpr const char* kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";

// Throws if the file is missing; the unsigned 64-bit type matches what the progress reports are
// read as.
qulonglong file_size(const std::string& path) {
    return std::filesystem::file_size(path);
}

class TransfersTest : public VLTest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_TRUE(enter());
        const std::string source = m_workDir.file("served");
        VLTest::writeFile(source, "report body");
        AppWorld::get().stand_in().serveFile("R", source);
    }
    void TearDown() override {
        // Cleared here as well, because an ASSERT that fails in a test leaves before its own reset
        // and the next test would meet the fault.
        AppWorld::get().stand_in().fileFault("/FileServer/resource/download", "");
        BoardTest::TearDown();
    }
};

TEST_F(TransfersTest, DownloadsAreSavedUnderTheChecksumWithThePlainSuffix) {
    auto* chat = chatsvc::instance();
    QSignalSpy finished(chat, &chatsvc::on_download_finished);
    QSignalSpy failed(chat, &chatsvc::on_download_failed);
    // The checksum gives the saved name and the requested name only its suffix: report.pdf is
    // stored as the checksum plus .pdf, README as the bare checksum. A null saved name marks a
    // request that has to fail, here a checksum that is a path and a suffix that holds more than
    // plain characters.
    const struct {
        const char* name;
        const char* checksum;
        const char* saved;
    } cases[] = {
        {"report.pdf", kEmptyMd5, "d41d8cd98f00b204e9800998ecf8427e.pdf"},
        {"README", kEmptyMd5, "d41d8cd98f00b204e9800998ecf8427e"},
        {"x.pdf", "../../../etc/passwd", nullptr},
        {"a.pdf?x=1", kEmptyMd5, nullptr},
    };
    for (const auto& c : cases) {
        // The spies gather over the whole loop; a signal left from the last case would end the
        // next wait at once.
        finished.clear();
        failed.clear();
        chat->download_file(c.name, "R", c.checksum);
        // Either signal ends the wait, so a wrong outcome shows without the full timeout. A signal
        // sent inside download_file counts too, which QSignalSpy::wait would miss.
        ASSERT_TRUE(VLTest::wait_until([&] { return !finished.isEmpty() || !failed.isEmpty(); },
                                       kTransferWaitMs))
            << c.name;
        if (!c.saved) {
            EXPECT_EQ(failed.count(), 1) << c.name;
            continue;
        }
        const QString path = util::download_dir() + c.saved;
        ASSERT_EQ(finished.count(), 1) << c.name;
        EXPECT_EQ(finished.at(0), QVariantList({"R", path}));
        EXPECT_EQ(VLTest::read_text(path), "report body");
    }
    // Every case asks for R, so the newest request has this query whichever case sent it.
    const auto requests = AppWorld::get().stand_in().fileRequests();
    EXPECT_EQ(requests.back()["path"], "/FileServer/resource/download");
    EXPECT_EQ(requests.back()["query"], "sessionId=S&resourceId=R");
}

TEST_F(TransfersTest, ARedirectOrAnUnopenableTargetFailsTheJob) {
    auto* chat = chatsvc::instance();
    QSignalSpy failed(chat, &chatsvc::on_download_failed);
    AppWorld::get().stand_in().fileFault("/FileServer/resource/download", "redirectFile");
    chat->download_file("a.txt", "R", kEmptyMd5);
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(failed.at(0).at(1), "Request was redirected.");

    // The redirect is lifted, so the second failure can only come from the target directory, which
    // does not exist.
    AppWorld::get().stand_in().fileFault("/FileServer/resource/download", "");
    mardusk::velorin::network::DownloadManager downloads;
    downloads.download(std::make_shared<DownloadJobInfoChat>(
        "a.txt", "R", kEmptyMd5, QString::fromStdString(m_workDir.file("missing/"))));
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_TRUE(failed.at(1).at(1).toString().startsWith("Could not open"));
}

// A file server that takes the request and never answers once held its job for ever: both kinds
// of transfer fail once nothing moved for the stall time (here 300 ms).
TEST_F(TransfersTest, ATransferThatStallsFails) {
    VLTest::ScriptedHttpServer stalled([](const std::string&) { return std::string(); });
    const VLTest::ServerConfigChange pointing([&](QJsonObject& config) {
        // QJsonObject is a value: the inner object is copied, changed and put back, which keeps
        // the other servers' entries.
        QJsonObject servers = config["server"].toObject();
        servers["file"] = QString("http://127.0.0.1:%1").arg(stalled.port().c_str());
        config["server"] = servers;
    });
    auto* chat = chatsvc::instance();
    QSignalSpy download_failed(chat, &chatsvc::on_download_failed);
    QSignalSpy upload_failed(chat, &chatsvc::on_upload_failed);
    mardusk::velorin::network::DownloadManager downloads(std::chrono::milliseconds(300));
    mardusk::velorin::network::UploadManager uploads(std::chrono::milliseconds(300));
    const std::string file = m_workDir.file("note.txt");
    VLTest::writeFile(file, "hello");
    QElapsedTimer clock;
    clock.start();
    downloads.download(std::make_shared<DownloadJobInfoChat>(
        "a.txt", "R", kEmptyMd5, QString::fromStdString(m_workDir.path())));
    uploads.upload(std::make_shared<mardusk::velorin::service::UploadJobInfoChat>(
        QString::fromStdString(file), "R2", kEmptyMd5));
    // Both transfers run at once against one clock. The wait allows 20 s, so an end that comes too
    // late is still measured against the 10 s limit.
    ASSERT_TRUE(VLTest::wait_until(
        [&] { return download_failed.count() == 1 && upload_failed.count() == 1; }, 20000));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(download_failed.at(0).at(0), "R");
    EXPECT_EQ(upload_failed.at(0).at(0), "R2");
}

TEST_F(TransfersTest, UploadsSendTheirPartsInOrder) {
    auto* chat = chatsvc::instance();
    QSignalSpy finished(chat, &chatsvc::on_upload_finished);
    QSignalSpy failed(chat, &chatsvc::on_upload_failed);
    const std::string file = m_workDir.file("note.txt");
    VLTest::writeFile(file, "hello");
    chat->upload_file("R2", "5d41402abc4b2a76b9719d911017c592", QString::fromStdString(file));
    ASSERT_TRUE(finished.wait(10000));
    const auto parts = AppWorld::get().stand_in().fileRequests().back()["parts"];
    ASSERT_EQ(parts.size(), 6u);
    const char* names[] = {"resourceId", "sessionId", "superId", "fileMd5", "type", "file"};
    // One value fewer than names: the file part is checked by its file name and checksum below, so
    // the second loop stops at 5.
    const char* values[] = {"R2", "S", "12", "5d41402abc4b2a76b9719d911017c592", "1"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(parts[i]["name"], names[i]);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(parts[i]["value"], values[i]);
    EXPECT_EQ(parts[5]["filename"], "note.txt");
    EXPECT_EQ(parts[5]["md5"], "5d41402abc4b2a76b9719d911017c592");

    // An absent file fails inside the call itself; the count is read without a wait.
    chat->upload_file("R3", kEmptyMd5, QString::fromStdString(m_workDir.file("absent.txt")));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0), "R3");
}

TEST_F(TransfersTest, AnUploadTheServerRefusesOnlyFails) {
    auto* chat = chatsvc::instance();
    QSignalSpy finished(chat, &chatsvc::on_upload_finished);
    QSignalSpy failed(chat, &chatsvc::on_upload_failed);
    const std::string file = m_workDir.file("note.txt");
    VLTest::writeFile(file, "hello");
    AppWorld::get().stand_in().fileFault("/FileServer/resource/upload", "500");
    chat->upload_file("R2", kEmptyMd5, QString::fromStdString(file));
    ASSERT_TRUE(failed.wait(10000));
    // TearDown resets the download fault alone, so the upload fault is lifted here, after the
    // reply has come.
    AppWorld::get().stand_in().fileFault("/FileServer/resource/upload", "");
    EXPECT_EQ(failed.at(0).at(0), "R2");
    const QString reason = failed.at(0).at(1).toString();
    const QString address =
        "http://127.0.0.1:" + QString::fromStdString(AppWorld::get().stand_in().portText()) +
        "/FileServer/resource/upload";
    EXPECT_TRUE(reason.startsWith("Upload of " + address + " failed: ")) << qPrintable(reason);
    EXPECT_TRUE(reason.contains("Internal Server Error")) << qPrintable(reason);
    // Keeps the event loop running so that a late or second signal would still be counted.
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(failed.count(), 1);
}

// Progress reaches the chat service's signals; an upload's 0 of 0 (Qt's report of no body yet)
// does not.
TEST_F(TransfersTest, ProgressIsForwardedAndAnEmptyUploadReportIsNot) {
    auto* chat = chatsvc::instance();
    QSignalSpy uploaded(chat, &chatsvc::on_upload_progress);
    QSignalSpy downloaded(chat, &chatsvc::on_downlod_progress);
    QSignalSpy finished(chat, &chatsvc::on_upload_finished);
    QSignalSpy saved(chat, &chatsvc::on_download_finished);
    const std::string file = m_workDir.file("big.bin");
    VLTest::writeFile(file, std::string(300 * 1024, 'x'));
    chat->upload_file("R4", kEmptyMd5, QString::fromStdString(file));
    chat->download_file("report.txt", "R", kEmptyMd5);
    ASSERT_TRUE(VLTest::wait_until([&] { return finished.count() == 1 && saved.count() == 1; },
                                   kTransferWaitMs));
    ASSERT_FALSE(uploaded.isEmpty());
    // Each report is the id, the bytes sent and the total; a zero in either number must not have
    // come through.
    for (const auto& report : uploaded) {
        EXPECT_EQ(report.at(0), "R4");
        EXPECT_NE(report.at(1).toULongLong(), 0u);
        EXPECT_NE(report.at(2).toULongLong(), 0u);
    }
    // The last report is the whole form: the file and its fields.
    EXPECT_EQ(uploaded.last().at(1), uploaded.last().at(2));
    EXPECT_GT(uploaded.last().at(2).toULongLong(), file_size(file));
    ASSERT_FALSE(downloaded.isEmpty());
    EXPECT_EQ(downloaded.last(), QVariantList({"R", qulonglong(11), qulonglong(11)}));

    uploaded.clear();
    mardusk::velorin::service::UploadJobInfoChat job(QString::fromStdString(file), "R5", kEmptyMd5);
    // The job is called directly, without a manager. {0, 0}, {5, 0} and {0, 5} each hold a zero
    // and are dropped; {5, 10} is the one report that arrives.
    const std::pair<qlonglong, qlonglong> reports[] = {{0, 0}, {5, 0}, {0, 5}, {5, 10}};
    for (const auto& [sent, total] : reports) job.uploadProgress(sent, total);
    ASSERT_EQ(uploaded.count(), 1);
    EXPECT_EQ(uploaded.at(0), QVariantList({"R5", qulonglong(5), qulonglong(10)}));
}

TEST_F(TransfersTest, TheEndOfTheLastPendingUploadIsWrittenOnce) {
    auto* chat = chatsvc::instance();
    QSignalSpy finished(chat, &chatsvc::on_upload_finished);
    QSignalSpy failed(chat, &chatsvc::on_upload_failed);
    const std::string file = m_workDir.file("note.txt");
    VLTest::writeFile(file, "hello");
    // Recording starts before the uploads, and both are started before the test waits, so the
    // first to end should leave the other pending and write nothing.
    VLTest::QtMessageRecorder output;
    chat->upload_file("R6", kEmptyMd5, QString::fromStdString(file));
    chat->upload_file("R7", kEmptyMd5, QString::fromStdString(file));
    ASSERT_TRUE(VLTest::wait_until([&] { return finished.count() + failed.count() == 2; },
                                   kTransferWaitMs));
    const auto lines = output.messages();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "all uploads finished."), 1);
    EXPECT_EQ(lines.back(), "all uploads finished.");
}

// Chat messages (sub-type 43) and their acknowledgements (45) from the session's thread.
TEST_F(TransfersTest, ConcurrencyChatMessagesAndAcknowledgementsReachTheGuiThreadByteForByte) {
    const struct {
        int subType;
        void (chatsvc::*signal)(QString);
        const char* text;
    } cases[] = {{43, &chatsvc::on_chatmsg_recvd, R"({"message":"你好"})"},
                 {45, &chatsvc::on_chatmsg_ack_recvd, R"({"messageId":"m1","state":"收到"})"}};
    for (const auto& c : cases) {
        QString received;
        bool on_gui = false;
        // Declared after the variables the lambda refers to, so it goes first and ends the
        // connection while they still exist.
        QObject context;
        QObject::connect(chatsvc::instance(), c.signal, &context, [&](const QString& message) {
            received = message;
            on_gui = QThread::currentThread() == qApp->thread();
        });
        AppWorld::get().stand_in().push(11, c.subType, c.text, "S");
        ASSERT_TRUE(VLTest::wait_until([&] { return !received.isEmpty(); }, kTransferWaitMs))
            << c.subType;
        // The texts hold non-ASCII characters, so a wrong decoding on the way would show.
        EXPECT_EQ(received, QString::fromUtf8(c.text));
        EXPECT_TRUE(on_gui);
    }
}

TEST_F(TransfersTest, TheChatHistoryIsTheServersTextAsItIs) {
    // The blank after the closing brace would be lost if the text were parsed and written again,
    // so equality shows it is passed on untouched.
    const std::string history = R"({"state":true,"result":[{"message":"早"}]} )";
    AppWorld::get().stand_in().overrideHttp("/Velorin/chat/getChatList", history);
    // EXPECT and not ASSERT, so the override is taken back even on a mismatch.
    EXPECT_EQ(chatsvc::instance()->get_chat_list(""), QString::fromStdString(history));
    AppWorld::get().stand_in().overrideHttp("/Velorin/chat/getChatList", std::nullopt);
}

}  // namespace
