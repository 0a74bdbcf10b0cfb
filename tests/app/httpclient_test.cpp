#include "app/app_fixture.h"

#include "app/application.h"
#include "model/user.h"
#include "network/httpclient.h"
#include "service/meetingsvc.h"
#include "support/image_writer.h"
#include "support/run_cost.h"
#include "support/scripted_http_server.h"
#include "support/test_certificates.h"
#include "view/contacts_item.h"
#include "widget/meetheadinfo.h"
#include "widget/vlmeetheadinfowidget.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRegExp>
#include <QSignalSpy>
#include <QSslConfiguration>

#include <atomic>
#include <iostream>

namespace app = mardusk::velorin::app;
using mardusk::velorin::network::httpclient;
using VLTest::AppTest;
using VLTest::AppWorld;

namespace {

// Every callback of one request, in order, as "name:argument".
class HttpClientTest : public AppTest {
protected:
    QString url(const QString& path) const {
        return QString("http://127.0.0.1:%1%2").arg(AppWorld::get().stand_in().port()).arg(path);
    }
    // Records the callbacks of one download. The list must be empty on entry, since the wait ends
    // at the first entry of either kind. A failed ASSERT leaves just this helper, so the calling
    // test still runs its own expectations.
    void download(httpclient& client, const QString& path, const QString& from) {
        client.download_file(
            path, from, [this](QString done) { m_calls << "done:" + done; },
            [this](QString fail) { m_calls << "fail:" + fail; });
        ASSERT_TRUE(VLTest::wait_until([this] { return !m_calls.isEmpty(); }));
        VLTest::wait_until([] { return false; }, 100);  // nothing more may come
    }
    // Waits for "finished:" and not for the first entry, because a failed request reports "error"
    // first and its "finished:" with an empty body follows.
    void get(httpclient& client, const QString& from) {
        client.get(
            from, [this](QByteArray body) { m_calls << "finished:" + QString::fromUtf8(body); },
            [this](QString) { m_calls << "error"; });
        ASSERT_TRUE(VLTest::wait_until(
            [this] { return !m_calls.filter(QRegExp("^finished:")).isEmpty(); }, 20000));
        VLTest::wait_until([] { return false; }, 100);
    }
    void write(const QString& path, const QByteArray& content) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

    QString m_file = QString::fromStdString(m_workDir.file("saved"));
    // Neither helper clears this list: a test that makes a second request has to clear it in
    // between.
    QStringList m_calls;
};

}  // namespace

TEST_F(HttpClientTest, DownloadReplacesTheFile) {
    // The old text has 36 characters and the new body 14, so writing over the file without
    // truncating it would leave 22 old ones at the end and fail the comparison.
    write(m_file, "old content, longer than the new one");
    download(*httpclient::instance(), m_file, url("/Velorin/backpass/file"));
    EXPECT_EQ(m_calls, QStringList{"done:" + m_file});
    EXPECT_EQ(VLTest::read_text(m_file), "{\"state\":true}");
}

TEST_F(HttpClientTest, DownloadIntoAMissingFolderFailsOnce) {
    const QString path = QString::fromStdString(m_workDir.file("missing/saved"));
    download(*httpclient::instance(), path, url("/Velorin/backpass/file"));
    EXPECT_EQ(m_calls, QStringList{"fail:failed to save file: " + path});
}

// The old content survives only if the file is left untouched until the download has succeeded.
TEST_F(HttpClientTest, FailedDownloadKeepsTheOldFile) {
    write(m_file, "old");
    download(*httpclient::instance(), m_file, url("/no/such/path"));
    ASSERT_EQ(m_calls.size(), 1);
    EXPECT_TRUE(m_calls[0].startsWith("fail:")) << m_calls[0].toStdString();
    EXPECT_EQ(VLTest::read_text(m_file), "old");
}

TEST_F(HttpClientTest, RefusedConnectionReportsErrorThenFinishedOnce) {
    get(*httpclient::instance(), QString("http://127.0.0.1:%1/x").arg(VLTest::free_port()));
    EXPECT_EQ(m_calls, QStringList({"error", "finished:"}));
}

// The reply comes long after the client's timeout: the request ends at the timeout, not when
// the reply comes.
TEST_F(HttpClientTest, StalledReplyFailsAfterTheTimeout) {
    constexpr int kReplyDelayMs = 20000;
    AppWorld::get().stand_in().overrideHttp("/Velorin/backpass/file", std::nullopt, kReplyDelayMs);
    httpclient impatient(std::chrono::milliseconds(200));
    QElapsedTimer clock;
    clock.start();
    get(impatient, url("/Velorin/backpass/file"));
    AppWorld::get().stand_in().overrideHttp("/Velorin/backpass/file", std::nullopt, 0);
    EXPECT_EQ(m_calls, QStringList({"error", "finished:"}));
    // Half the delay, 10 s, leaves a loaded machine ample room over the 200 ms timeout and the 100
    // ms of quiet in get(), yet is still well short of the reply.
    EXPECT_LT(clock.elapsed(), kReplyDelayMs / 2);
}

TEST_F(HttpClientTest, TlsIsVerifiedAndOnlyTheConfiguredCaIsAdded) {
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    // The certificate names the IP address because the URL below does: with another name the host
    // check would refuse it even once its CA is trusted.
    const auto certificates = VLTest::makeTestCertificates(m_workDir.path(), "IP:127.0.0.1");
    VLTest::StandIn secure(certificates.serverChainFile, certificates.serverKeyFile);
    const QString address =
        QString("https://127.0.0.1:%1/Velorin/backpass/file").arg(secure.port());

    app::apply_network_defaults();
    EXPECT_NE(QSslConfiguration::defaultConfiguration().peerVerifyMode(), QSslSocket::VerifyNone);
    httpclient untrusting;
    get(untrusting, address);
    EXPECT_EQ(m_calls, QStringList({"error", "finished:"}));

    m_calls.clear();
    {
        // The change object lives for this block alone, so the request below depends on what
        // apply_network_defaults() took from the configuration meanwhile.
        VLTest::ServerConfigChange trusting([&](QJsonObject& config) {
            config["tlsCaFile"] = QString::fromStdString(certificates.caFile);
        });
        app::apply_network_defaults();
    }
    httpclient trusting;
    get(trusting, address);
    EXPECT_EQ(m_calls, QStringList({"finished:{\"state\":true}"}));
    // The default configuration belongs to the whole process. The checks above are EXPECTs, which
    // do not leave the test, so this line still runs when one of them fails.
    QSslConfiguration::setDefaultConfiguration(original);
}

namespace {

namespace model = mardusk::velorin::model;
namespace widget = mardusk::velorin::widget;

// What a participant or a server may name as a head picture, against every reader of one: a
// picture is taken at the size it is shown; a small file naming a huge picture (20000 x 20000,
// 400 MB once decoded) and a body without end (a hostile server's) cost no more than a picture.
class HostilePictureTest : public AppTest {
protected:
    // A reader starts reading the address and answers whether it took the picture.
    using Reader = std::function<std::function<bool()>(const QString& url)>;

    HostilePictureTest() {
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QBuffer buffer(&m_picture);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        VLTest::writePngStart(m_workDir.file("huge.png"), 20000, 20000, 4);
        m_huge = VLTest::readFile(m_workDir.file("huge.png"));
    }

    // Reads each address with the reader, which makes that many requests of it: whether it took
    // the picture, with the heap it held (its own and its replies', not that of the server or of
    // other work of the process). Each case ends with its last request, so that none of its
    // replies is still read in the next.
    void check(const char* name, const Reader& reader, int requests = 1) {
        const struct {
            const char* path;
            bool taken;
        } cases[] = {{"/picture.png", true}, {"/huge.png", false}, {"/endless", false}};
        for (const auto& c : cases) {
            // The counter runs on across cases, so each one waits for its own requests from this
            // base: with two requests a case, the second starts at 2 and waits for 4.
            const int served = m_served;
            std::function<bool()> taken;
            const VLTest::RunCost cost = VLTest::costOf(
                [&] {
                    taken = reader(
                        QString("http://127.0.0.1:%1%2").arg(m_server.port().c_str(), c.path));
                    // Only a picture that should be taken is waited for. For a refused one the
                    // wait ends with the served requests, and the pause after it gives a wrongly
                    // accepted picture time to show.
                    VLTest::wait_until(
                        [&] { return m_served >= served + requests && (!c.taken || taken()); });
                    // What the reader does with the reply comes after the server is done.
                    VLTest::wait_until([&] { return false; }, 200);
                },
                VLTest::kCallerAndNetwork);
            std::cout << "[ figures  ] " << name << " " << c.path << ": " << cost.time.count()
                      << " ms, heap peak " << cost.heap / 1024 << " KB, requests so far "
                      << m_server.requests().size() << "\n";
            EXPECT_EQ(taken(), c.taken) << name << " " << c.path;
            // 32 MB lies far below both the decoded huge picture and the whole endless body, so
            // buffering either one in full fails here.
            EXPECT_LT(cost.heap, 32u << 20) << name << " " << c.path;
        }
    }

    QByteArray m_picture;
    std::string m_huge;
    std::atomic<int> m_served{0};
    // Declared last, so it is constructed after the members its handler reads and destroyed before
    // them.
    VLTest::ScriptedHttpServer m_server{
        [this](const std::string& request, const VLTest::ScriptedHttpServer::Send& send) {
            if (request.rfind("GET /picture.png", 0) == 0) {
                send(VLTest::httpResponse(200, m_picture.toStdString(), "image/png"));
            } else if (request.rfind("GET /huge.png", 0) == 0) {
                send(VLTest::httpResponse(200, m_huge, "image/png"));
            } else {
                // No length, and more than any picture: 200 MB unless the client leaves first.
                const std::string chunk(1 << 16, '\x7f');
                // 3200 chunks of 65536 bytes make 209,715,200 bytes. A send that returns false
                // ends the loop early.
                if (send("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n"))
                    for (int sent = 0; sent < 3200 && send(chunk); ++sent) {
                    }
            }
            // Counted after the body was sent or given up, so a waiting check() does not go on in
            // the middle of a reply.
            ++m_served;
        }};
};

}  // namespace

TEST_F(HostilePictureTest, TheUserModelTakesOnlyPicturesOfABoundedSize) {
    // Keeps every user alive to the end of the test, as the returned checks hold plain pointers to
    // them.
    std::vector<std::unique_ptr<model::user>> users;
    check("user", [&](const QString& url) {
        users.push_back(std::make_unique<model::user>());
        model::user* made = users.back().get();
        made->set_account_id(QString("user%1").arg(users.size()));
        // Made before the address is set, so that no signal is missed, and shared because
        // std::function needs a copyable callable and a QSignalSpy cannot be copied.
        auto changed = std::make_shared<QSignalSpy>(made, &model::user::profile_photo_changed);
        made->set_head_pic(url);
        // The picture is 600 x 400, so its height is two thirds of its width: a side of 320 gives
        // 213. Another kPhotoSide needs another height here.
        return std::function<bool()>([changed, made] {
            return changed->count() == 1 &&
                   made->profile_photo().size() == QSize(model::user::kPhotoSide, 213);
        });
    });
}

TEST_F(HostilePictureTest, AContactRowTakesOnlyPicturesOfABoundedSize) {
    std::vector<std::unique_ptr<mardusk::velorin::view::contacts_item>> rows;
    check("contact", [&](const QString& url) {
        rows.push_back(std::make_unique<mardusk::velorin::view::contacts_item>(
            QString("contact%1").arg(rows.size()), url));
        auto* row = rows.back().get();
        // A row that refused its picture must return an invalid decoration; a placeholder image
        // would count as taken.
        return std::function<bool()>([row] { return row->data(Qt::DecorationRole).isValid(); });
    });
}

TEST_F(HostilePictureTest, ATileAndACardTakeOnlyPicturesOfABoundedSize) {
    std::vector<std::unique_ptr<widget::MeetHeadInfo>> tiles;
    check(
        "tile",
        [&](const QString& url) {
            tiles.push_back(std::make_unique<widget::MeetHeadInfo>(
                nullptr, mardusk::velorin::service::meetingsvc::instance()));
            auto* tile = tiles.back().get();
            // The user model fetches the same address for itself.
            tile->set_from_user(model::user::from_json(
                {{"accountId", QString("tile%1").arg(tiles.size())}, {"headPic", url}}));
            // The tile is judged by its own head file, not by the photo of its user model, whose
            // separate request is why this check counts two per address.
            return std::function<bool()>([tile] { return !tile->head_file().isEmpty(); });
        },
        2);
    std::vector<std::unique_ptr<widget::VLMeetHeadInfoWidget>> cards;
    check("card", [&](const QString& url) {
        cards.push_back(std::make_unique<widget::VLMeetHeadInfoWidget>(
            nullptr, widget::VLMeetHeadInfoWidget::plain, false));
        auto* card = cards.back().get();
        card->set_data({{"userId", "card"}, {"nickName", "c"}, {"headPic", url}});
        return std::function<bool()>(
            [card] { return !card->head_label()->pixmap(Qt::ReturnByValue).isNull(); });
    });
}
