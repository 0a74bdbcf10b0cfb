/*
 * Checks what the program keeps on disk and how it reads it back: default texts, verbatim storage,
 * owner-only permissions, saves cut short by a kill, links in place of files, and the folders
 * themselves. The file tests save through the util functions, then look at the text and the
 * permission bits of the result. The proxy and server settings tests need no files, since they
 * hand JSON text straight to the readers.
 */
#include "app/app_fixture.h"

#include "app/status_file.h"
#include "util/app_paths.h"
#include "util/proxy_settings.h"
#include "util/server_settings.h"
#include "util/settings_files.h"

#include <QFile>
#include <QFileInfo>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace util = mardusk::velorin::util;
using VLTest::AppTest;
using VLTest::AppWorld;

namespace {

QFile::Permissions owner_only_files() {
    return QFile::ReadOwner | QFile::WriteOwner;
}

// Group bits stay in the result, so a file its group can read does not equal owner_only_files().
QFile::Permissions permissions(const QString& path) {
    // The "user" flags repeat the owner's for files we own; only owner and others matter here.
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

}  // namespace

TEST_F(AppTest, SettingsWithoutFilesGiveTheDefaultTexts) {
    // Compared character for character, so key order, indentation and the final line end all
    // count. The port is the text "0" while the type is the number 0.
    EXPECT_EQ(util::load_global_settings().toStdString(),
              "{\n"
              "    \"network\": {\n"
              "        \"proxy\": {\n"
              "            \"address\": \"\",\n"
              "            \"bypassing\": [\n"
              "            ],\n"
              "            \"enabled\": false,\n"
              "            \"password\": \"\",\n"
              "            \"port\": \"0\",\n"
              "            \"type\": 0,\n"
              "            \"username\": \"\"\n"
              "        }\n"
              "    }\n"
              "}\n");
    EXPECT_EQ(util::load_session_data().toStdString(),
              R"({"accountId":"","departmentId":"","name":"","sessionId":""})");
    EXPECT_EQ(util::load_user_settings().toStdString(), "{\n}\n");
}

// The third text has a bare CR inside a string, which JSON does not allow, so getting it back
// unchanged shows that a save does not depend on parsing. The first has a non-ASCII key and uneven
// spacing, which a wrong encoding or a reformat would alter.
TEST_F(AppTest, FrontEndTextsAreStoredVerbatimAndPrivately) {
    // The front-end's own line ends come back as they went, CR included.
    for (const QString& text :
         {QString("{\"主题\":1,  \"sessionId\" : \"x\"}\n"),
          QString("{\r\n  \"theme\": 1\r\n}\r\n"), QString("{\"a\":\"\r\"}\r")}) {
        util::save_session_data(text);
        util::save_global_settings(text);
        util::save_user_settings(text);
        EXPECT_EQ(util::load_session_data(), text);
        EXPECT_EQ(util::load_global_settings(), text);
        EXPECT_EQ(util::load_user_settings(), text);
    }

    const QString data = AppWorld::get().app_data();
    // The folder also needs the owner's execute bit, without which its files could not be opened.
    EXPECT_EQ(permissions(data), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The preferences are the logged-in account's if an earlier test logged in.
    for (const QString& path : {data + "session.json", data + "settings.json",
                                util::user_data_dir() + "preferences.json"})
        EXPECT_EQ(permissions(path), owner_only_files()) << qPrintable(path);

    util::reset_session_data();
    EXPECT_EQ(util::load_session_data(), util::empty_session_record());
}

// A kill -9 during a save once left the file empty 20 times out of 20: a save killed at any
// moment now leaves the old text or the new one.
TEST_F(AppTest, ASaveKilledAtAnyMomentLeavesTheOldTextOrTheNew) {
    const QString path = util::app_data_dir() + "settings.json";
    // 4 << 20 is 4,194,304 characters, long enough for a kill to land inside a write. With one
    // letter per text, a mixture or a shortened text equals neither.
    const QString older(4 << 20, 'a');
    const QString newer(4 << 20, 'b');
    // The first kill may come before the child has finished any save, so a whole text has to be
    // there already.
    util::write_private_text_file(path, older);
    // The fixed seed gives the same series of delays on every run.
    std::mt19937 random(42);
    int partial = 0;
    constexpr int kKills = 10;
    for (int kill_number = 0; kill_number < kKills; ++kill_number) {
        const pid_t saver = fork();
        if (saver == 0) {
            // The child never leaves this loop, so it runs none of the test's remaining code or
            // destructors; only the kill ends it.
            for (;;) {
                util::write_private_text_file(path, newer);
                util::write_private_text_file(path, older);
            }
        }
        // random() % 60 is 0 to 59, so the kill comes 5 to 64 ms after the fork.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
        kill(saver, SIGKILL);
        // Waiting until the child is gone means that nothing writes the file while it is read
        // below.
        waitpid(saver, nullptr, 0);
        const QString text = VLTest::read_text(path);
        if (text != older && text != newer) ++partial;
    }
    EXPECT_EQ(partial, 0) << "of " << kKills << " kills";
    EXPECT_EQ(permissions(path), owner_only_files());
}

// A settings, session or status file that is a link is not written through: its target kept
// its content and its permissions.
TEST_F(AppTest, SettingsAndStatusFilesNeverWriteThroughALink) {
    const QString target = QString::fromStdString(m_workDir.file("target"));
    VLTest::writeFile(target.toStdString(), "kept");
    // Others may read the target, unlike a private file, so a save that reached it through a link
    // would show in its permissions as well as its content.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QString data = AppWorld::get().app_data();
    // Creating a link fails where the name is already taken, so the three paths have to be free at
    // this point.
    for (const QString& link : {data + "settings.json", data + "session.json",
                                QString(mardusk::velorin::app::kStatusFileName)})
        ASSERT_TRUE(QFile::link(target, link)) << qPrintable(link);

    util::save_global_settings("{}");
    util::save_session_data("{}");
    mardusk::velorin::app::write_status_file(mardusk::velorin::app::own_status(true));
    EXPECT_EQ(VLTest::read_text(target), "kept");
    EXPECT_EQ(permissions(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // Removes whatever now stands at each path, a link or a file that replaced it; the target is
    // not touched by this.
    for (const QString& link : {data + "settings.json", data + "session.json",
                                QString(mardusk::velorin::app::kStatusFileName)})
        QFile::remove(link);
}

TEST(ProxySettings, ReadsPortOnlyFromDecimalText) {
    // Each port goes into the JSON with its own quotes or none: "8080" in quotes reads as 8080,
    // the bare number 8080 as 0. The text "0x10" gives 0 rather than 16, so no prefix switches the
    // base.
    const struct {
        const char* port;
        int expected;
    } cases[] = {{"\"8080\"", 8080}, {"8080", 0}, {"\"0x10\"", 0}, {"\"\"", 0}, {"null", 0}};
    for (const auto& c : cases) {
        const auto settings =
            util::proxy_settings::read(QString(R"({"network":{"proxy":{"port":%1}}})").arg(c.port));
        EXPECT_EQ(settings.port, c.expected) << c.port;
    }
}

TEST(ProxySettings, EnabledTypeChoosesTheProxyKind) {
    const QString text =
        R"({"network":{"proxy":{"enabled":true,"type":%1,"address":"proxy.local","port":"1080",)"
        R"("username":"u","password":"p","bypassing":["a",3]}}})";
    // Only the type varies between the two reads: 1 gives SOCKS5 here, and 0 gives HTTP below.
    const auto socks = util::proxy_settings::read(text.arg(1));
    const QNetworkProxy proxy = socks.to_network_proxy();
    EXPECT_EQ(proxy.type(), QNetworkProxy::Socks5Proxy);
    EXPECT_EQ(proxy.hostName(), "proxy.local");
    EXPECT_EQ(proxy.port(), 1080);
    EXPECT_EQ(proxy.user(), "u");
    EXPECT_EQ(proxy.password(), "p");
    // The number 3 in the list is not dropped but keeps its place as an empty text.
    EXPECT_EQ(socks.bypassing, QStringList({"a", ""}));
    EXPECT_EQ(util::proxy_settings::read(text.arg(0)).to_network_proxy().type(),
              QNetworkProxy::HttpProxy);

    // The copy keeps type 1 and its address, so NoProxy shows that the enabled flag outranks the
    // type.
    auto disabled = socks;
    disabled.enabled = false;
    EXPECT_EQ(disabled.to_network_proxy().type(), QNetworkProxy::NoProxy);
}

TEST(ServerSettings, MissingOrMistypedValuesReadEmpty) {
    // An empty text is not valid JSON, and it still reads as a full set of empty values.
    const auto missing = util::server_settings::read("");
    EXPECT_TRUE(missing.file.isEmpty() && missing.sdk.isEmpty() && missing.sdkapi.isEmpty() &&
                missing.biz.isEmpty());
    EXPECT_FALSE(missing.verbosity);
    // Each value is judged by itself: the number 1 leaves file empty while sdk beside it is kept,
    // and the text "yes" does not count as true.
    const auto mistyped =
        util::server_settings::read(R"({"server":{"file":1,"sdk":"ws://h:1"},"verbosity":"yes"})");
    EXPECT_TRUE(mistyped.file.isEmpty());
    EXPECT_EQ(mistyped.sdk, "ws://h:1");
    EXPECT_FALSE(mistyped.verbosity);
}

TEST_F(AppTest, FolderFunctionsCreateTheirFolders) {
    const QString data = AppWorld::get().app_data();
    EXPECT_EQ(util::app_data_dir(), data);
    // The folder functions return paths ending in a slash, so a file name can be appended
    // directly, as the tests above do.
    EXPECT_EQ(util::logs_dir(), data + "logs/");
    EXPECT_EQ(util::cache_dir(), util::user_data_dir() + "cache/");
    EXPECT_TRUE(QFileInfo(util::cache_dir()).isDir());
    EXPECT_TRUE(util::avatar_dir().endsWith("/cache/avatar/"));
    EXPECT_TRUE(QFileInfo(util::avatar_dir()).isDir());
    EXPECT_EQ(util::config_dir(), AppWorld::get().config());
}
