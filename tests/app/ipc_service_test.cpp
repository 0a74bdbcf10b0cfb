#include "app/host_link_fixture.h"
#include "app/program_run.h"

#include "platform/process.h"
#include "service/ipc_service.h"
#include "util/settings_files.h"
#include "widget/native_layer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

namespace util = mardusk::velorin::util;
using VLTest::AppWorld;
using VLTest::event_frame;
using VLTest::HostLinkClient;
using VLTest::HostLinkTest;

TEST_F(HostLinkTest, LoadingMethodsAnswerWithTheFileTextMatchedWithoutCase) {
    util::save_session_data("{\"accountId\":\"x\"}\n");
    m_client->send({{"method", "LOAD_SESSION_DATA"}});
    EXPECT_EQ(m_client->next_frame(),
              event_frame("on_session_data_loaded", "{\"accountId\":\"x\"}\n"));
    EXPECT_TRUE(m_client->silent_for(200));

    m_client->send({{"method", "load_global_settings"}});
    EXPECT_EQ(m_client->next_frame(),
              event_frame("on_global_settings_loaded", util::load_global_settings()));
    m_client->send({{"method", "Load_User_Settings"}});
    EXPECT_EQ(m_client->next_frame(), event_frame("on_user_settings_loaded", "{\n}\n"));
}

TEST_F(HostLinkTest, SecondClientIsToldAndClosedWhileTheFirstGoesOn) {
    HostLinkClient second(AppWorld::get().host_link_port());
    EXPECT_EQ(second.next_frame().toStdString(),
              "{\n    \"data\": \"\",\n    \"event\": \"on_duplicated_client\"\n}\n");
    EXPECT_TRUE(VLTest::wait_until([&] { return second.closed(); }));
    EXPECT_EQ(second.close_code(), 1000);
    EXPECT_TRUE(second.silent_for(100));

    m_client->send({{"method", "load_user_settings"}});
    EXPECT_EQ(m_client->next_event().value("event"), "on_user_settings_loaded");
}

TEST_F(HostLinkTest, DisconnectRecordsTheLostFrontEndAndTakesTheNextClient) {
    m_client->disconnect();
    ASSERT_TRUE(VLTest::wait_until([] { return QFile::exists("status"); }));
    const QJsonObject status =
        QJsonDocument::fromJson(VLTest::read_text("status").toUtf8()).object();
    EXPECT_EQ(status, QJsonObject({{"alive", false}, {"pid", QCoreApplication::applicationPid()}}));

    m_client = std::make_unique<HostLinkClient>(AppWorld::get().host_link_port());
    ASSERT_TRUE(m_client->connected());
    m_client->send({{"method", "load_session_data"}});
    EXPECT_EQ(m_client->next_event().value("event"), "on_session_data_loaded");
}

TEST_F(HostLinkTest, MalformedFramesAreDroppedAndTheLinkGoesOn) {
    const QString deep = QString("[").repeated(200) + QString("]").repeated(200);
    const QString cases[] = {
        "not json",
        "[1, 2]",
        "\"load_session_data\"",
        "{\"method\": \"load_session_data\", \"params\": " + deep + "}",
        "{\"method\": \"load_session_data\", \"params\": \"" +
            QString(mardusk::velorin::service::ipc_service::kMaxFrameChars, 'x') + "\"}",
        "{\"method\": \"no_such_method\"}",
        "{\"method\": 7}",
    };
    for (const QString& frame : cases) m_client->send_text(frame);
    m_client->send({{"method", "load_session_data"}});
    EXPECT_EQ(m_client->next_event().value("event"), "on_session_data_loaded");
    EXPECT_TRUE(m_client->silent_for(200));
}

TEST_F(HostLinkTest, TheFrontEndsClosedAddUserDialogIsAnnounced) {
    QSignalSpy closed(mardusk::velorin::widget::native_layer::instance(),
                      &mardusk::velorin::widget::native_layer::on_add_user_dialog_closed);
    m_client->send({{"method", "close_add_user_dialog"}});
    EXPECT_TRUE(VLTest::wait_until([&] { return closed.count() == 1; }));
}

TEST_F(HostLinkTest, SaveMethodWithoutATextKeepsTheFile) {
    util::save_user_settings("kept");
    m_client->send({{"method", "save_user_settings"}, {"params", QJsonObject{{"a", 1}}}});
    m_client->send({{"method", "save_global_settings"}, {"params", 5}});
    m_client->send({{"method", "load_user_settings"}});
    EXPECT_EQ(m_client->next_frame(), event_frame("on_user_settings_loaded", "kept"));
    EXPECT_FALSE(QFile::exists(AppWorld::get().app_data() + "settings.json"));
}

// Runs before any login of this binary: the preferences are then the application folder's.
TEST_F(HostLinkTest, UserSettingsRoundTripByteForByte) {
    m_client->send({{"method", "save_user_settings"}, {"params", "{\"主题\":1}"}});
    m_client->send({{"method", "load_user_settings"}});
    EXPECT_EQ(m_client->next_frame(), event_frame("on_user_settings_loaded", "{\"主题\":1}"));
    EXPECT_EQ(VLTest::read_text(AppWorld::get().app_data() + "preferences.json"), "{\"主题\":1}");
}

TEST_F(HostLinkTest, WebPagesAreRefusedUnlessAllowed) {
    m_client->disconnect();
    ASSERT_TRUE(VLTest::wait_until([] { return QFile::exists("status"); }));
    QFile::remove("status");

    VLTest::ServerConfigChange allowing([](QJsonObject& config) {
        config["hostLinkOrigins"] = QJsonArray{"https://allowed.example"};
    });
    HostLinkClient page(AppWorld::get().host_link_port(), "https://evil.example");
    EXPECT_FALSE(page.connected());
    HostLinkClient file_page(AppWorld::get().host_link_port(), "http://localhost:8000");
    EXPECT_FALSE(file_page.connected());
    m_client = std::make_unique<HostLinkClient>(AppWorld::get().host_link_port(),
                                                "https://allowed.example");
    EXPECT_TRUE(m_client->connected());
}

TEST(LoopbackSocketOwner, FindsTheClientSideOfTheConnection) {
    const QByteArray table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid\n"
        "   0: 0100007F:9600 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0 0 1\n"
        "   1: 0100007F:9600 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0 0 2\n"
        "   2: 0100007F:D431 0100007F:9600 01 00000000:00000000 00:00000000 00000000  1000 0 3\n"
        "   3: 0A00000F:D432 0100007F:9600 01 00000000:00000000 00:00000000 00000000  1001 0 4\n";
    EXPECT_EQ(mardusk::velorin::util::loopback_socket_owner(table, 0xD431, 0x9600), 1000);
    EXPECT_EQ(mardusk::velorin::util::loopback_socket_owner(table, 0xD432, 0x9600), -1);
    EXPECT_EQ(mardusk::velorin::util::loopback_socket_owner(table, 0xD433, 0x9600), -1);
    EXPECT_EQ(mardusk::velorin::util::loopback_socket_owner("", 1, 2), -1);
}

// The front-end's stand-in runs a script as another user, then as this one: only this user's
// front-end is answered.
TEST_F(HostLinkTest, FrontEndOfAnotherUserIsRefused) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
    m_client->disconnect();
    ASSERT_TRUE(VLTest::wait_until([] { return QFile::exists("status"); }));
    QFile::remove("status");

    VLTest::TempDir shared;
    chmod(shared.path().c_str(), 0755);
    const std::string script = shared.file("script.jsonl");
    VLTest::writeFile(script, R"({"send": {"method": "load_session_data"}}
{"expect": "on_session_data_loaded", "within": 3000})");
    chmod(script.c_str(), 0644);
    const std::vector<std::string> front_end = {
        "/usr/bin/env", "VELORIN_WEB_SCRIPT=" + script,
        "VELORIN_HOST_LINK_PORT=" + std::to_string(AppWorld::get().host_link_port()),
        VLTest::builtProgram("web/web")};
    std::vector<std::string> as_nobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                          "--clear-groups"};
    as_nobody.insert(as_nobody.end(), front_end.begin(), front_end.end());

    EXPECT_NE(VLTest::SpawnedProcess(as_nobody).wait(), 0);
    EXPECT_EQ(VLTest::SpawnedProcess(front_end).wait(), 0);
    EXPECT_TRUE(VLTest::wait_until([] { return QFile::exists("status"); }));
}
