/*
 * Tests the host link, the local WebSocket on which a front-end sends JSON frames naming a method
 * and gets event frames back. The server runs in the test process on the GUI thread, so it makes
 * progress only while a wait turns the event loop, and a client that blocks on its socket needs a
 * thread of its own. One client is served at a time, and the fixture's m_client holds that place;
 * a test with its own clients first disconnects it and waits for the "status" file, which records
 * the loss. Further tests cover allowed origins, the memory that large frames or unread replies
 * may take, and which user a connection belongs to.
 */
#include "app/host_link_fixture.h"
#include "app/program_run.h"
#include "app/raw_host_link_client.h"

#include "platform/process.h"
#include "service/ipc_service.h"
#include "support/run_cost.h"
#include "util/app_paths.h"
#include "util/settings_files.h"
#include "widget/native_layer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace util = mardusk::velorin::util;
using VLTest::AppWorld;
using VLTest::event_frame;
using VLTest::HostLinkClient;
using VLTest::HostLinkTest;

TEST_F(HostLinkTest, LoadingMethodsAnswerWithTheFileTextMatchedWithoutCase) {
    // The final newline is part of the check: the file's text must come back unchanged inside the
    // event's data.
    util::save_session_data("{\"accountId\":\"x\"}\n");
    m_client->send({{"method", "LOAD_SESSION_DATA"}});
    EXPECT_EQ(m_client->next_frame(),
              event_frame("on_session_data_loaded", "{\"accountId\":\"x\"}\n"));
    // A short silence shows that the request was answered once and not twice.
    EXPECT_TRUE(m_client->silent_for(200));

    m_client->send({{"method", "load_global_settings"}});
    EXPECT_EQ(m_client->next_frame(),
              event_frame("on_global_settings_loaded", util::load_global_settings()));
    m_client->send({{"method", "Load_User_Settings"}});
    EXPECT_EQ(m_client->next_frame(), event_frame("on_user_settings_loaded", "{\n}\n"));
}

TEST_F(HostLinkTest, SecondClientIsToldAndClosedWhileTheFirstGoesOn) {
    HostLinkClient second(AppWorld::get().host_link_port());
    // Compared as text and not as parsed JSON, which also pins down the indent, the key order and
    // the last newline.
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
    // The server writes this file to the working directory when it notices the disconnect, so its
    // appearance also means that the client's place is free.
    ASSERT_TRUE(VLTest::wait_until([] { return QFile::exists("status"); }));
    const QJsonObject status =
        QJsonDocument::fromJson(VLTest::read_text("status").toUtf8()).object();
    // The pid is this process's own, because the server under test runs inside the test program.
    EXPECT_EQ(status, QJsonObject({{"alive", false}, {"pid", QCoreApplication::applicationPid()}}));

    m_client = std::make_unique<HostLinkClient>(AppWorld::get().host_link_port());
    ASSERT_TRUE(m_client->connected());
    m_client->send({{"method", "load_session_data"}});
    EXPECT_EQ(m_client->next_event().value("event"), "on_session_data_loaded");
}

TEST_F(HostLinkTest, MalformedFramesAreDroppedAndTheLinkGoesOn) {
    // The brackets balance, so this frame is valid JSON and must be dropped for its depth of 200
    // alone.
    const QString deep = QString("[").repeated(200) + QString("]").repeated(200);
    // Several cases name load_session_data on purpose: if one were accepted it would cause a reply
    // of its own, which the silence check at the end would catch.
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
    // Frames are handled in order, so the reply to the good frame sent next shows that all of
    // these have been dealt with.
    for (const QString& frame : cases) m_client->send_text(frame);
    m_client->send({{"method", "load_session_data"}});
    EXPECT_EQ(m_client->next_event().value("event"), "on_session_data_loaded");
    EXPECT_TRUE(m_client->silent_for(200));
}

TEST_F(HostLinkTest, TheFrontEndsClosedAddUserDialogIsAnnounced) {
    // The spy must be connected before the frame is sent, or it could miss the signal.
    QSignalSpy closed(mardusk::velorin::widget::native_layer::instance(),
                      &mardusk::velorin::widget::native_layer::on_add_user_dialog_closed);
    m_client->send({{"method", "close_add_user_dialog"}});
    EXPECT_TRUE(VLTest::wait_until([&] { return closed.count() == 1; }));
}

TEST_F(HostLinkTest, SaveMethodWithoutATextKeepsTheFile) {
    util::save_user_settings("kept");
    // The text to save must be a string; here it is an object and below it is a number. The load
    // that follows is answered after both, so its reply shows that they were handled and changed
    // nothing.
    m_client->send({{"method", "save_user_settings"}, {"params", QJsonObject{{"a", 1}}}});
    m_client->send({{"method", "save_global_settings"}, {"params", 5}});
    m_client->send({{"method", "load_user_settings"}});
    EXPECT_EQ(m_client->next_frame(), event_frame("on_user_settings_loaded", "kept"));
    EXPECT_FALSE(QFile::exists(AppWorld::get().app_data() + "settings.json"));
}

// The preferences are the logged-in account's, or the application folder's before any login.
TEST_F(HostLinkTest, UserSettingsRoundTripByteForByte) {
    // The params are a string that happens to hold JSON, and it is stored as it is. The Chinese
    // key checks the encoding on the link and in the file.
    m_client->send({{"method", "save_user_settings"}, {"params", "{\"主题\":1}"}});
    m_client->send({{"method", "load_user_settings"}});
    EXPECT_EQ(m_client->next_frame(), event_frame("on_user_settings_loaded", "{\"主题\":1}"));
    EXPECT_EQ(VLTest::read_text(util::user_data_dir() + "preferences.json"), "{\"主题\":1}");
}

namespace {

// Lets the fixture's front-end go, so that the test's own clients are the first.
void let_the_client_go(HostLinkClient& client) {
    client.disconnect();
    ASSERT_TRUE(VLTest::wait_until([] { return QFile::exists("status"); }));
    // Removed so that a later wait for the file can't be satisfied by this disconnect.
    QFile::remove("status");
}

// A client that the test dropped or closed is gone from the server before the next one comes.
void wait_until_no_client() {
    EXPECT_TRUE(VLTest::wait_until(
        [] { return !mardusk::velorin::service::ipc_service::instance()->has_client(); }));
}

}  // namespace

// The front-end sends no Origin; any client that names one (a web page, a sandboxed frame, a
// local file, an extension) is served only when that origin is allowed.
TEST_F(HostLinkTest, OnlyAllowedOriginsAndClientsWithoutOneAreServed) {
    let_the_client_go(*m_client);
    VLTest::ServerConfigChange allowing([](QJsonObject& config) {
        config["hostLinkOrigins"] = QJsonArray{"https://allowed.example"};
    });
    // An empty origin stands for a client that names none. The last case names a loopback address,
    // which gives no right to be served without being on the list.
    const struct {
        const char* origin;
        bool served;
    } cases[] = {
        {"", true},
        {"https://allowed.example", true},
        {"https://evil.example", false},
        {"http://localhost:8000", false},
        {"null", false},
        {"file://", false},
        {"chrome-extension://abcdefghijklmnopabcdefghijklmnop", false},
        {"moz-extension://6e1a2f3b-0c4d-4e5f-8a9b-0c1d2e3f4a5b", false},
        {"ws://127.0.0.1:1", false},
    };
    for (const auto& c : cases) {
        HostLinkClient client(AppWorld::get().host_link_port(), c.origin);
        EXPECT_EQ(client.connected(), c.served) << c.origin;
        if (!client.connected()) continue;
        client.send({{"method", "load_session_data"}});
        EXPECT_EQ(client.next_event().value("event"), "on_session_data_loaded") << c.origin;
        client.disconnect();
        // Until the server has let this client go, the next one would be turned away as a
        // duplicate, whatever its origin.
        wait_until_no_client();
    }
}

// One frame announcing 1,000 MB: the connection is refused after the frame's head, before its
// body is held (it took the program to 3.1 GB). The heap is the GUI thread's, which serves the
// host link, not the client's.
TEST_F(HostLinkTest, AnOversizedFrameIsRefusedBeforeItsBodyIsHeld) {
    let_the_client_go(*m_client);
    constexpr uint64_t kAnnounced = 1000ull << 20;
    // Ends the sending even if the server never refuses, so a failure costs 256 MB of traffic and
    // not the full 1,000 MB.
    constexpr uint64_t kMostSent = 256ull << 20;
    // Both atomics are shared between the threads while they run. The plain flags below are
    // written by the sender and read here only after join(), which orders the accesses.
    std::atomic<uint64_t> sent{0};
    std::atomic<bool> done{false};
    bool upgraded = false;
    bool closed = false;
    // The client blocks on its socket: it runs beside the event loop that serves it.
    const VLTest::RunCost cost = VLTest::costOf(
        [&] {
            std::thread sender([&] {
                VLTest::RawHostLinkClient raw(AppWorld::get().host_link_port());
                upgraded = raw.upgraded();
                static const std::string chunk(1 << 16, 'x');
                if (upgraded && raw.send_frame_head(kAnnounced))
                    while (sent < kMostSent && raw.send_payload(chunk.data(), chunk.size()))
                        sent += chunk.size();
                closed = raw.closed_by_server(30000);
                done = true;
            });
            // Turns the event loop that serves the sender. Calling join() straight away would
            // block the server's thread while the sender waits for the server.
            VLTest::wait_until([&] { return done.load(); }, 120000);
            sender.join();
        },
        VLTest::kCallingThread);
    std::cout << "[ figures  ] 1,000 MB frame: " << sent / 1024 << " KB taken before the stop, "
              << cost.time.count() << " ms, heap peak " << cost.heap / 1024 << " KB\n";
    ASSERT_TRUE(upgraded);
    EXPECT_TRUE(closed);
    // More is sent than the server reads, because the socket buffers take some too; 32 MB leaves
    // room for that and is still far below the 256 MB the sender would reach unrefused.
    EXPECT_LT(sent, 32ull << 20);
    EXPECT_LT(cost.heap, 16u << 20);
    wait_until_no_client();
}

// A client asks for a 4 MB settings file again and again and never reads: its replies stop at
// a few tens of MB and it is dropped; the next front-end is served. The heap is the GUI
// thread's, which serves the host link.
TEST_F(HostLinkTest, AClientThatNeverReadsIsDroppedBeforeItsRepliesPileUp) {
    // Forty replies of 4 MB make 160 MB, so a server that kept them all would go over the 128 MB
    // heap bound checked below.
    constexpr int kAsked = 40;
    util::write_private_text_file(AppWorld::get().app_data() + "settings.json",
                                  "{\"x\": \"" + QString(4 << 20, 'x') + "\"}");
    let_the_client_go(*m_client);
    std::atomic<bool> done{false};
    bool upgraded = false;
    const VLTest::RunCost cost = VLTest::costOf(
        [&] {
            std::thread asker([&] {
                VLTest::RawHostLinkClient raw(AppWorld::get().host_link_port(), 4096);
                upgraded = raw.upgraded();
                for (int i = 0; upgraded && i < kAsked; ++i)
                    if (!raw.send_text(R"({"method": "load_global_settings"})")) break;
                // Still connected, still not reading, until the server lets it go.
                raw.closed_by_server(60000);
                done = true;
            });
            VLTest::wait_until([&] { return done.load(); }, 90000);
            asker.join();
        },
        VLTest::kCallingThread);
    std::cout << "[ figures  ] " << kAsked << " unread 4 MB replies: dropped after "
              << cost.time.count() << " ms, heap peak " << cost.heap / (1 << 20) << " MB\n";
    ASSERT_TRUE(upgraded);
    // The client stops waiting for the close after 60000 ms, so a shorter run shows that the
    // server ended the connection and not the time limit.
    EXPECT_LT(cost.time.count(), 60000);
    EXPECT_LT(cost.heap, 128u << 20);
    wait_until_no_client();
    m_client = std::make_unique<HostLinkClient>(AppWorld::get().host_link_port());
    ASSERT_TRUE(m_client->connected());
    m_client->send({{"method", "load_session_data"}});
    EXPECT_EQ(m_client->next_event().value("event"), "on_session_data_loaded");
}

TEST(LoopbackSocketOwner, FindsTheClientSideOfTheConnection) {
    const QByteArray table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid\n"
        "   0: 0100007F:9600 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0 0 1\n"
        "   1: 0100007F:9600 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0 0 2\n"
        "   2: 0100007F:D431 0100007F:9600 01 00000000:00000000 00:00000000 00000000  1000 0 3\n"
        "   3: 0A00000F:D432 0100007F:9600 01 00000000:00000000 00:00000000 00000000  1001 0 4\n";
    EXPECT_EQ(mardusk::velorin::util::loopback_socket_owner(table, 0xD431, 0x9600), 1000);
    // Row 3 has the right ports and a uid, but its local address is not loopback, so it does not
    // count. An unknown port and an empty table give -1 as well.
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
    // The other user must be able to enter the directory and read the script. Otherwise the first
    // run would fail for that reason and prove nothing about the link.
    chmod(shared.path().c_str(), 0755);
    const std::string script = shared.file("script.jsonl");
    VLTest::writeFile(script, R"({"send": {"method": "load_session_data"}}
{"expect": "on_session_data_loaded", "within": 3000})");
    chmod(script.c_str(), 0644);
    const std::vector<std::string> front_end = {
        "/usr/bin/env", "VELORIN_WEB_SCRIPT=" + script,
        "VELORIN_HOST_LINK_PORT=" + std::to_string(AppWorld::get().host_link_port()),
        VLTest::builtProgram("web/web")};
    // The same command is run under both users, so the user is the one difference between the run
    // that must fail and the run that must succeed.
    std::vector<std::string> as_nobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                          "--clear-groups"};
    as_nobody.insert(as_nobody.end(), front_end.begin(), front_end.end());

    EXPECT_NE(VLTest::SpawnedProcess(as_nobody).wait(), 0);
    EXPECT_EQ(VLTest::SpawnedProcess(front_end).wait(), 0);
    // The front-end that was served has ended, so its loss is recorded anew; the file from the
    // fixture's client was removed above.
    EXPECT_TRUE(VLTest::wait_until([] { return QFile::exists("status"); }));
}
