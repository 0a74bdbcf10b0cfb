/*
 * Checks what reaches the application's daily log. The logger tests write through real loggers,
 * read the day's file back from disk without waiting and pick out their own lines by a marker,
 * because the file is shared by everything that logs that day. The loggable_json tests touch no
 * file and look only at the returned text.
 */
#include "app/app_fixture.h"

#include "util/logger.h"

#include <QDate>
#include <QUuid>

namespace util = mardusk::velorin::util;
using VLTest::AppTest;
using VLTest::AppWorld;

namespace {

QString todays_log() {
    return VLTest::read_text(AppWorld::get().app_data() + "logs/log_" +
                             QDate::currentDate().toString("yyyy-MM-dd"));
}

// The log's lines that carry the marker.
QStringList lines_with(const QString& marker) {
    return todays_log().split('\n').filter(marker);
}

// A random UUID, so that lines from earlier runs or other tests in the same file are not counted.
QString new_marker() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

TEST_F(AppTest, LoggersShareOneDailyFileEachLineNamed) {
    const QString marker = new_marker();
    util::logger::make("ipc_service")->info(marker + " first");
    util::logger::make("whiteboardsvc")->warn(marker + " second");
    const QStringList lines = lines_with(marker);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("[ipc_service] [info] " + marker + " first"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("[whiteboardsvc] [warning] " + marker + " second"))
        << lines[1].toStdString();
}

TEST_F(AppTest, WithoutVerbosityOnlyDebugLinesAreDropped) {
    const auto quiet = [] {
        // The changed config lives only until the lambda returns: quiet is made under it, verbose
        // after it. Both log later, so quiet must keep the level it was made with.
        VLTest::ServerConfigChange quieter(
            [](QJsonObject& config) { config["verbosity"] = false; });
        return util::logger::make("quiet");
    }();
    const auto verbose = util::logger::make("verbose");

    const QString marker = new_marker();
    for (const auto& logger : {quiet, verbose}) {
        logger->debug(marker + " debug");
        logger->info(marker + " info");
        logger->warn(marker + " warn");
    }
    const QStringList lines = lines_with(marker);
    EXPECT_EQ(lines.filter("[quiet]").size(), 2);
    EXPECT_TRUE(lines.filter("[quiet] [debug]").isEmpty());
    EXPECT_EQ(lines.filter("[verbose]").size(), 3);
}

TEST(LoggableJson, MasksSessionIdsAndLeavesOutPasswords) {
    const QString shown = util::loggable_json(
        R"({"accountId":"a","sessionId":"session-secret-1234",)"
        R"("network":{"proxy":{"password":"hunter2","username":"u"}},"list":[{"SessionId":"zz-9876"}]})");
    EXPECT_FALSE(shown.contains("session-secret")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("...1234"));
    EXPECT_FALSE(shown.contains("hunter2"));
    EXPECT_FALSE(shown.contains("password"));
    // The key counts as a session id in another case and inside an array too.
    EXPECT_FALSE(shown.contains("zz-9876"));
    EXPECT_TRUE(shown.contains("\"username\": \"u\""));
    // Text that does not parse is replaced by its length, here 23.
    EXPECT_EQ(util::loggable_json("not json, sessionId=abc"), "<23 characters>");
}

// A front-end that saved an 8 MB settings text 2,000 times grew the log to 7.2 GB: a text past a
// few kilobytes is logged by its size.
TEST(LoggableJson, ALongTextIsLoggedByItsSize) {
    // 7 + 8,388,608 + 2 = 8,388,617 characters; the shorter text below has 4,009 and is still
    // shown.
    const QString longer = "{\"x\": \"" + QString(8 << 20, 'x') + "\"}";
    EXPECT_EQ(util::loggable_json(longer), QString("<%1 characters>").arg(longer.size()));
    const QString shorter = "{\"x\": \"" + QString(4000, 'x') + "\"}";
    EXPECT_TRUE(util::loggable_json(shorter).contains(QString(4000, 'x')));
}
