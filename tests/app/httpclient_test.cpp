#include "app/app_fixture.h"

#include "app/application.h"
#include "network/httpclient.h"
#include "support/test_certificates.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegExp>
#include <QSslConfiguration>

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
    void download(httpclient& client, const QString& path, const QString& from) {
        client.download_file(
            path, from, [this](QString done) { m_calls << "done:" + done; },
            [this](QString fail) { m_calls << "fail:" + fail; });
        ASSERT_TRUE(VLTest::wait_until([this] { return !m_calls.isEmpty(); }));
        VLTest::wait_until([] { return false; }, 100);  // nothing more may come
    }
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
    QStringList m_calls;
};

}  // namespace

TEST_F(HttpClientTest, DownloadReplacesTheFile) {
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

TEST_F(HttpClientTest, StalledReplyFailsAfterTheTimeout) {
    AppWorld::get().stand_in().overrideHttp("/Velorin/backpass/file", std::nullopt, 3000);
    httpclient impatient(std::chrono::milliseconds(200));
    QElapsedTimer clock;
    clock.start();
    get(impatient, url("/Velorin/backpass/file"));
    AppWorld::get().stand_in().overrideHttp("/Velorin/backpass/file", std::nullopt, 0);
    EXPECT_EQ(m_calls, QStringList({"error", "finished:"}));
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST_F(HttpClientTest, TlsIsVerifiedAndOnlyTheConfiguredCaIsAdded) {
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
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
        VLTest::ServerConfigChange trusting([&](QJsonObject& config) {
            config["tlsCaFile"] = QString::fromStdString(certificates.caFile);
        });
        app::apply_network_defaults();
    }
    httpclient trusting;
    get(trusting, address);
    EXPECT_EQ(m_calls, QStringList({"finished:{\"state\":true}"}));
    QSslConfiguration::setDefaultConfiguration(original);
}
