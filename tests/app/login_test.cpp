#include "app/host_link_fixture.h"

#include "io/velorin_initialize_interface.h"
#include "io/velorin_service.h"
#include "service/mediaboardsvc.h"
#include "util/app_paths.h"
#include "util/checksums.h"
#include "util/settings_files.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace util = mardusk::velorin::util;
using mardusk::velorin::service::mediaboardsvc;
using VLTest::AppWorld;
using VLTest::event_frame;
using VLTest::HostLinkTest;

namespace {

// Reordered, with a key the record does not keep.
QJsonObject login_params(const QString& sessionId = "s") {
    return {{"sessionId", sessionId},
            {"name", "n"},
            {"extra", 1},
            {"departmentId", "d"},
            {"accountId", "a"}};
}

class LoginTest : public HostLinkTest {
protected:
    void TearDown() override {
        // Undoes the reply a refused login asked for; 3 is the one under which logins succeed. The
        // logout needs the client, so it comes before the base's own teardown.
        AppWorld::get().stand_in().setRegisterReply(3);
        logout();
        HostLinkTest::TearDown();
    }

    // Waits until the meeting service saw the session go, so that the next login starts anew.
    void logout() {
        m_client->send({{"method", "logout"}});
        // An already empty list passes at once, so this also works after a refused login or a
        // second logout.
        EXPECT_TRUE(VLTest::wait_until([] {
            return AppWorld::get().stand_in().command({{"cmd", "peers"}})["sessions"].empty();
        }));
    }

    QJsonObject login(const QJsonObject& params = login_params()) {
        m_client->send({{"method", "login"}, {"params", params}});
        // Takes the next event, whichever it is, so a test must have read all earlier replies
        // first.
        return m_client->next_event(40000);
    }
};

}  // namespace

TEST_F(LoginTest, RegisteredLoginStoresTheSessionRecordAndTheCacheFolder) {
    const QJsonObject reply = login();
    EXPECT_EQ(reply,
              QJsonObject({{"event", "on_login_succeeded"},
                           {"data", QJsonObject{{"pid", QCoreApplication::applicationPid()}}}}));
    // The record is compact JSON with its keys in alphabetical order, and "extra" is left out.
    EXPECT_EQ(VLTest::read_text(AppWorld::get().app_data() + "session.json"),
              R"({"accountId":"a","departmentId":"d","name":"n","sessionId":"s"})");
    EXPECT_EQ(mediaboardsvc::instance()->account_id(), "a");
    EXPECT_EQ(mediaboardsvc::instance()->session_id(), "s");
    const QString cache = AppWorld::get().app_data() + "a/cache/";
    EXPECT_TRUE(QFileInfo(cache).isDir());
    EXPECT_EQ(QString::fromStdString(VLIO::VelorinService::instance().getConfig("CacheDir")),
              QDir::toNativeSeparators(cache));
}

TEST_F(LoginTest, RefusedLoginsReportTheStatusAndKeepTheSessionFile) {
    // Not a valid record on purpose: it comes back unchanged only if a refused login leaves the
    // file alone.
    util::save_session_data("before");
    // The service's reply number is not the code reported: 1 becomes 3, 2 stays 2, and 4 becomes
    // the unknown error 9.
    const struct {
        int subType;
        int code;
        const char* msg;
    } cases[] = {
        {2, 2, "user does not exist"},
        {1, 3, "invalid session"},
        {4, 9, "unknown error"},
    };
    // No logout between the rounds: a refused login must not leave a registration behind, or the
    // next would report code 4.
    for (const auto& c : cases) {
        AppWorld::get().stand_in().setRegisterReply(c.subType);
        EXPECT_EQ(login(), QJsonObject({{"event", "on_login_failed"},
                                        {"data", QJsonObject{{"code", c.code}, {"msg", c.msg}}}}))
            << c.subType;
        EXPECT_EQ(util::load_session_data(), "before");
    }
}

TEST_F(LoginTest, SecondLoginIsAlreadyRegistered) {
    ASSERT_EQ(login().value("event"), "on_login_succeeded");
    // Overwrites the first login's record, so that a second write by the refused login would show.
    util::save_session_data("after first");
    EXPECT_EQ(login().value("data"),
              QJsonObject({{"code", 4}, {"msg", "session already registered"}}));
    EXPECT_EQ(util::load_session_data(), "after first");
}

TEST_F(LoginTest, UnreachableServiceIsANetworkException) {
    // A port nobody listens on, so the connection itself fails, before any reply from the service.
    const std::string down = std::to_string(VLTest::free_port());
    const std::string up = AppWorld::get().stand_in().portText();
    VLIO::VelorinInitializeInterface::setServer("sdk", "ws", "127.0.0.1", down.c_str());
    const QJsonObject reply = login();
    VLIO::VelorinInitializeInterface::setServer("sdk", "ws", "127.0.0.1", up.c_str());
    EXPECT_EQ(reply.value("data"), QJsonObject({{"code", 5}, {"msg", "network exception"}}));
    EXPECT_EQ(util::load_session_data(), util::empty_session_record());
}

TEST_F(LoginTest, UserSettingsFollowTheLoggedInAccountAndLogsHideTheSession) {
    ASSERT_EQ(login(login_params("secret-session-4321")).value("event"), "on_login_succeeded");
    m_client->send({{"method", "load_user_settings"}});
    // An account without saved preferences gets an empty object, not an error.
    EXPECT_EQ(m_client->next_frame(), event_frame("on_user_settings_loaded", "{\n}\n"));
    m_client->send({{"method", "save_user_settings"}, {"params", "{\"主题\":2}"}});
    m_client->send({{"method", "load_user_settings"}});
    // Saving sends no frame of its own, so the next one answers the load. The text comes back
    // exactly as sent, non-ASCII characters included.
    EXPECT_EQ(m_client->next_frame(), event_frame("on_user_settings_loaded", "{\"主题\":2}"));
    EXPECT_EQ(VLTest::read_text(AppWorld::get().app_data() + "a/preferences.json"), "{\"主题\":2}");
    EXPECT_FALSE(QFileInfo::exists(AppWorld::get().app_data() + "preferences.json"));

    const QString log = VLTest::read_text(AppWorld::get().app_data() + "logs/log_" +
                                          QDate::currentDate().toString("yyyy-MM-dd"));
    // The last four characters stay in the log, enough to tell sessions apart.
    EXPECT_TRUE(log.contains("...4321"));
    EXPECT_FALSE(log.contains("secret-session"));
}

// A plain short id names its account's folder; any other (one that would leave the folder, or a
// 300-character id too long for a file name, which lost the preferences) is named by its MD5.
TEST_F(LoginTest, EveryAccountKeepsItsPreferencesInAFolderOfItsOwn) {
    const QString longId(300, 'x');
    const struct {
        QString account;
        QString folder;
    } cases[] = {
        {"a-1_B", "a-1_B"},
        {"../outside", util::string_md5_hex("../outside")},
        {"..", util::string_md5_hex("..")},
        {"a/b", util::string_md5_hex("a/b")},
        {"a\\b", util::string_md5_hex("a\\b")},
        {longId, util::string_md5_hex(longId)},
    };
    for (const auto& c : cases) {
        QJsonObject params = login_params();
        params["accountId"] = c.account;
        ASSERT_EQ(login(params).value("event"), "on_login_succeeded") << qPrintable(c.account);
        EXPECT_EQ(util::user_data_dir(), AppWorld::get().app_data() + c.folder + "/");
        m_client->send({{"method", "save_user_settings"}, {"params", "{\"id\":1}"}});
        m_client->send({{"method", "load_user_settings"}});
        EXPECT_EQ(m_client->next_frame(), event_frame("on_user_settings_loaded", "{\"id\":1}"))
            << qPrintable(c.account);
        // Without this the next account's login would be refused as already registered.
        logout();
    }
    // Of the ids above, only "../outside" could create a folder of this name, had it been used as
    // a path.
    EXPECT_FALSE(QFileInfo::exists(AppWorld::get().home() + "Documents/outside"));
}
