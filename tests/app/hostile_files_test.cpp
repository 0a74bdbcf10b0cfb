// Files, transfers and saves that a participant, a server or the user's own disk may make
// hostile, one row each: a row holds when it costs no more than a small picture and the user
// keeps what was asked for.
#include "app/host_link_fixture.h"
#include "app/panel_fixture.h"
#include "app/recording_board_engine.h"

#include "network/download_manager.h"
#include "network/upload_manager.h"
#include "render/media/image_size_probe.h"
#include "render/media/image_source.h"
#include "service/chat_jobs.h"
#include "service/chatsvc.h"
#include "service/mediaboardsvc.h"
#include "service/whiteboardsvc.h"
#include "support/image_writer.h"
#include "support/pdf_writer.h"
#include "support/run_cost.h"
#include "support/scripted_http_server.h"
#include "support/source_path.h"
#include "util/app_paths.h"
#include "util/checksums.h"
#include "view/SharingView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>

using mardusk::velorin::service::chatsvc;
using mardusk::velorin::service::whiteboardsvc;
using VLTest::AppWorld;
namespace network = mardusk::velorin::network;
namespace service = mardusk::velorin::service;
namespace util = mardusk::velorin::util;

namespace {

constexpr const char* kEmptyFileMd5 = "d41d8cd98f00b204e9800998ecf8427e";
// Applies to each row as a whole, at 32 MB. The giant picture would take 16384 x 16384 =
// 268,435,456 bytes, or 256 MB, even at one byte a pixel, so a row that decoded it on the heap
// would exceed the limit eight times over.
constexpr size_t kSmallHeap = 32u << 20;

// Joins the two ends the rows need: a board whose engine only records its calls, driven directly
// through insert(), and a front-end connected to the host link for the settings rows. It derives
// from PanelTest, not HostLinkTest, so it makes and ends its own connection.
class HostileFilesTest : public VLTest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(enter(room_params()));
        // Page 3 comes back in the last row, which expects the snapshot's default name to end in "
        // - 3.jpg".
        m_board.update_page_number(3, 5);
        // Must come before the port is read: each failed attempt to listen chooses another port,
        // so one read earlier could be out of date.
        ASSERT_TRUE(VLTest::host_link_listening());
        m_client = std::make_unique<VLTest::HostLinkClient>(AppWorld::get().host_link_port());
        ASSERT_TRUE(m_client->connected());
    }
    void TearDown() override {
        m_client->disconnect();
        // The server writes this file once its client has gone. Waiting for it keeps a later
        // front-end from being taken for a second one, and removing it keeps a later wait from
        // being met by this test's file.
        EXPECT_TRUE(VLTest::wait_until([] { return QFile::exists("status"); }));
        QFile::remove("status");
        PanelTest::TearDown();
    }

    QString file(const char* name) { return QString::fromStdString(m_workDir.file(name)); }

    // The document or picture button's insert; its refusal, empty when the file went in.
    QString insert(const QString& path, bool picture) {
        // Three results must stay apart: no value while the board has not reported, an empty
        // string for a file that went in, and a text for a refusal.
        std::optional<QString> outcome;
        const auto done = [&](QString refusal) { outcome = refusal; };
        if (picture)
            m_board.insert_image("id", QString(), path, QRect(0, 0, 500, 350), done);
        else
            m_board.insert_document("id", QString(), path, QRect(0, 0, 500, 350), done);
        // The board reports through the callback, so the result is waited for, up to a minute.
        // After a timeout the caller gets "no outcome", which matches neither success nor an
        // expected refusal.
        EXPECT_TRUE(VLTest::wait_until([&] { return outcome.has_value(); }, 60000));
        return outcome.value_or("no outcome");
    }

    // The cache file the last insert put on the board; empty when none did.
    QString inserted_path() const {
        if (m_engine.calls.isEmpty()) return QString();
        // The recorded call is one string with its parts joined by ", ", and sections count from
        // zero: "a, b, c, d" yields "d". The path is thus the fourth part, provided that neither
        // it nor a part before it contains ", ".
        return m_engine.calls.last().section(", ", 3, 3);
    }
    // The copies of the source the cache holds, under any suffix.
    QStringList cached_copies(const QString& source) const {
        // Cache names begin with the MD5 of the source's content, so the source must still exist
        // unchanged when this is called. Two sources with equal content share one set of copies.
        const QString md5 = QString::fromLatin1(util::file_md5_hex(source));
        return QDir(util::cache_dir()).entryList({md5 + "*"}, QDir::Files);
    }

    // The front-end's next event of that name, past any other; empty when none came.
    QJsonObject event_named(const QString& name) {
        // The ten seconds are allowed for each event, not for the whole search. Events passed over
        // are consumed, so a later call cannot find them.
        for (QJsonObject event = m_client->next_event(10000); !event.isEmpty();
             event = m_client->next_event(10000))
            if (event.value("event") == name) return event;
        return {};
    }

    // Declared before the board, which is given its address: the engine is then built first and
    // destroyed last.
    VLTest::RecordingBoardEngine m_engine;
    whiteboardsvc m_board{&m_engine};
    std::unique_ptr<VLTest::HostLinkClient> m_client;
};

// A file server whose every answer has no length and no end: 200 MB unless the client leaves.
class EndlessFileServer {
public:
    EndlessFileServer()
        : m_pointing([this](QJsonObject& config) {
              // toObject() returns a copy, so the changed object has to be put back into config
              // below.
              QJsonObject servers = config["server"].toObject();
              servers["file"] = QString("http://127.0.0.1:%1").arg(m_server.port().c_str());
              config["server"] = servers;
              // A limit of 1 MB, far below what the server is ready to send. The upload row
              // depends on it, as it gives its manager no limit of its own; the download row
              // passes 4 MB.
              config["maxReplyBytes"] = 1 << 20;
          }) {}

private:
    // Must stay declared before m_pointing, whose change to the configuration asks this server for
    // its port. Members are initialized in the order of their declaration.
    VLTest::ScriptedHttpServer m_server{
        [](const std::string&, const VLTest::ScriptedHttpServer::Send& send) {
            const std::string chunk(1 << 16, 'x');
            // Without a Content-Length, and with the connection to be closed, only the closing
            // marks the end of the body. The client cannot refuse by an announced size and has to
            // count what arrives. The loop offers 3200 chunks of 64 KB, 200 MB in all, and stops
            // at the first send that fails.
            if (send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                     "Connection: close\r\n\r\n"))
                for (int sent = 0; sent < 3200 && send(chunk); ++sent) {
                }
        }};
    VLTest::ServerConfigChange m_pointing;
};

TEST_F(HostileFilesTest, EveryRowIsHeldAtTheCostOfASmallFile) {
    // 16384 x 16384 grey, deflated to a few hundred kilobytes: 268 megapixels once decoded.
    const QString giant = file("giant.png");
    VLTest::writePngStart(giant.toStdString(), 16384, 16384, 16384);
    const QString fake_pdf = file("fake.pdf");
    // Has the signature a PDF begins with and nothing of its structure, so a check of the first
    // bytes alone would accept it.
    VLTest::writeFile(fake_pdf.toStdString(), "%PDF-1.7\n" + std::string(4096, 'z'));
    const QString cut_pdf = file("cut.pdf");
    QFile::copy(QString::fromStdString(VLTest::sourcePath("tests/data/probe/truncated.pdf")),
                cut_pdf);
    const QString pdf = file("plain.pdf");
    VLTest::writePdf(pdf.toStdString());
    const QString locked = file("locked.pdf");
    // Needs the mutool program on the path. The test stops here without it, since the locked row
    // would have no file to try.
    ASSERT_EQ(
        std::system(("mutool clean -E aes-128 -U secret -O owner '" + pdf + "' '" + locked + "'")
                        .toLocal8Bit()
                        .constData()),
        0);
    const QString documents =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    QDir(documents).mkpath(".");

    // The rows share the board, its engine and the cache, so their order matters: the refusal rows
    // expect no engine call at all and come before the inserts that succeed, and the search for
    // leftover copies follows the refusals it checks.
    const struct {
        const char* name;
        std::function<void()> check;
    } rows[] = {
        {"a small PNG declaring 16384 x 16384 as a participant's picture",
         [&] {
             VLRender::Media::ImageSource source;
             EXPECT_FALSE(source.open(giant.toStdString()));
             EXPECT_EQ(VLRender::Media::probeImageSize(giant.toStdString()),
                       VLRender::Media::PictureSize(0, 0));
         }},
        {"the same PNG as a local insert",
         [&] { EXPECT_EQ(insert(giant, true), "无法插入：文件不是可以显示的图片"); }},
        {"an endless download",
         [&] {
             const EndlessFileServer server;
             // Both spies are in place before the download starts, so that no early signal is
             // missed.
             QSignalSpy progress(chatsvc::instance(), &chatsvc::on_downlod_progress);
             QSignalSpy failed(chatsvc::instance(), &chatsvc::on_download_failed);
             network::DownloadManager downloads(network::DownloadManager::kStallTimeout, 4 << 20);
             const QString folder = file("downloads/");
             QDir().mkpath(folder);
             downloads.download(std::make_shared<service::DownloadJobInfoChat>(
                 "a.txt", "R", kEmptyFileMd5, folder));
             ASSERT_TRUE(VLTest::wait_until([&] { return !failed.isEmpty(); }, 60000));
             EXPECT_TRUE(failed.at(0).at(1).toString().endsWith("reply too large"));
             // Neither the file nor a part of it is left.
             EXPECT_TRUE(QDir(folder).isEmpty());
             // With no length announced the total is unknown. A -1 standing for that, converted to
             // an unsigned number, would be reported as 18446744073709551615 bytes.
             for (const QList<QVariant>& report : progress)
                 EXPECT_NE(report.at(2).toULongLong(), std::numeric_limits<qulonglong>::max());
         }},
        {"an endless upload reply",
         [&] {
             const EndlessFileServer server;
             QSignalSpy failed(chatsvc::instance(), &chatsvc::on_upload_failed);
             network::UploadManager uploads;
             VLTest::writeFile(m_workDir.file("note.txt"), "hello");
             uploads.upload(std::make_shared<service::UploadJobInfoChat>(file("note.txt"), "R2",
                                                                         kEmptyFileMd5));
             ASSERT_TRUE(VLTest::wait_until([&] { return !failed.isEmpty(); }, 60000));
             EXPECT_TRUE(failed.at(0).at(1).toString().endsWith("reply too large"));
         }},
        {"a file beginning with %PDF- that is no PDF, by the document button",
         [&] {
             EXPECT_EQ(insert(fake_pdf, false), "无法插入：文件不是可以显示的PDF文档");
             EXPECT_TRUE(m_engine.calls.isEmpty()) << qPrintable(m_engine.calls.join("; "));
         }},
        {"a PDF cut in half, by the document button",
         [&] {
             EXPECT_EQ(insert(cut_pdf, false), "无法插入：文件不是可以显示的PDF文档");
             EXPECT_TRUE(m_engine.calls.isEmpty()) << qPrintable(m_engine.calls.join("; "));
         }},
        {"a PDF locked by a password, by the document button",
         [&] {
             EXPECT_EQ(insert(locked, false), "受密码保护的文档不能插入");
             EXPECT_TRUE(m_engine.calls.isEmpty()) << qPrintable(m_engine.calls.join("; "));
         }},
        {"no copy is left of the files refused",
         [&] {
             // The giant picture is among them because the local insert above tried it too.
             for (const QString& refused : {fake_pdf, cut_pdf, locked, giant})
                 EXPECT_TRUE(cached_copies(refused).isEmpty())
                     << qPrintable(refused + ": " + cached_copies(refused).join(", "));
         }},
        {"a PDF and a PNG under another suffix or none are cached under their own",
         [&] {
             const QString picture = file("picture.png");
             QImage image(40, 30, QImage::Format_RGB32);
             image.fill(Qt::red);
             ASSERT_TRUE(image.save(picture, "PNG"));
             // The suffix has to follow the content, not the name or the button: the last entry is
             // a PNG named .txt that goes in by the document button. The first two have the same
             // content and so the same MD5, and the second must still leave one copy.
             const struct {
                 QString name;
                 QString source;
                 bool picture;
                 const char* suffix;
             } named[] = {
                 {"document.txt", pdf, false, ".pdf"},
                 {"document", pdf, false, ".pdf"},
                 {"picture", picture, true, ".png"},
                 {"picture.txt", picture, false, ".png"},
             };
             for (const auto& n : named) {
                 const QString path = file(n.name.toUtf8().constData());
                 ASSERT_TRUE(QFile::copy(n.source, path));
                 // Without this, an insert that reached no engine call would be judged by the path
                 // of the one before.
                 m_engine.calls.clear();
                 EXPECT_EQ(insert(path, n.picture), "") << qPrintable(n.name);
                 EXPECT_TRUE(inserted_path().endsWith(n.suffix)) << qPrintable(inserted_path());
                 EXPECT_TRUE(QFile::exists(inserted_path())) << qPrintable(inserted_path());
                 // Only the copy the board shows is kept.
                 EXPECT_EQ(cached_copies(path).size(), 1) << qPrintable(n.name);
             }
             m_engine.calls.clear();
         }},
        {"a text beginning with U+FEFF saved through the host link",
         [&] {
             // U+FEFF at the start of a text is also the byte order mark, which a decoder may
             // drop. Comparing the whole text shows that it survives both the saving and the
             // loading.
             const QString text = QString(QChar(0xFEFF)) + "{\"主题\":1}";
             m_client->send({{"method", "save_user_settings"}, {"params", text}});
             m_client->send({{"method", "load_user_settings"}});
             EXPECT_EQ(event_named("on_user_settings_loaded").value("data"), text);
         }},
        {"settings.json that is a folder",
         [&] {
             const QString settings = util::app_data_dir() + "settings.json";
             // A folder where the file belongs makes the save fail whatever rights the user has.
             ASSERT_TRUE(QDir().mkpath(settings));
             m_client->send({{"method", "save_global_settings"}, {"params", "{}"}});
             const QJsonObject answer = event_named("on_save_failed");
             // Removed before the check, so that later saves do not meet the folder whatever the
             // answer was.
             QDir(settings).removeRecursively();
             EXPECT_EQ(answer.value("data").toObject().value("method"), "save_global_settings");
         }},
        {"a subject of 90 Chinese characters saved by the sharing view",
         [&] {
             // Each of these characters takes 3 bytes in UTF-8, so the subject alone is 270 bytes,
             // over the 255 a file name may have on common Linux file systems. The name has to be
             // shortened between characters, not inside one, and keep its page number and suffix.
             service::mediaboardsvc::instance()->set_subject(QString(90, QChar(0x5b63)));
             VLTest::MessageBoxAnswer failure(QMessageBox::Ok);
             QPixmap snapshot(40, 30);
             snapshot.fill(Qt::darkGreen);
             mardusk::velorin::view::SharingView view(snapshot, nullptr, &m_board);
             const QString name = view.default_file_name();
             EXPECT_LE(QFileInfo(name).fileName().toUtf8().size(), 255);
             EXPECT_TRUE(QFileInfo(name).fileName().endsWith(QString(QChar(0x5b63)) + " - 3.jpg"));
             view.save_snapshot_as(name);
             EXPECT_TRUE(failure.text().isEmpty()) << qPrintable(failure.text());
             // Succeeds only if the snapshot was written under exactly this name, and leaves no
             // file behind.
             EXPECT_TRUE(QFile::remove(name));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The files were prepared before the loop, so their making does not count. A failed ASSERT
        // inside a check leaves that check only, and the remaining rows still run.
        const VLTest::RunCost cost = VLTest::costOf(row.check);
        std::cout << "[ figures  ] " << row.name << ": " << cost.time.count() << " ms, heap peak "
                  << cost.heap / 1024 << " KB\n";
        EXPECT_LT(cost.heap, kSmallHeap);
    }
}

}  // namespace
