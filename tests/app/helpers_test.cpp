#include "app/app_fixture.h"

#include "app/application.h"
#include "app/main_window.h"
#include "platform/speaker.h"
#include "platform/updater.h"
#include "util/checksums.h"
#include "util/file_names.h"
#include "util/image_helpers.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

namespace util = mardusk::velorin::util;
namespace app = mardusk::velorin::app;
using VLTest::AppTest;

namespace {

QString saved_image(const VLTest::TempDir& dir, const char* name, int width, int height) {
    const QString path = QString::fromStdString(dir.file(name));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path);
    return path;
}

}  // namespace

TEST_F(AppTest, DownscaleShrinksOnlyPicturesLargerThanTheEdge) {
    const QString large = saved_image(m_workDir, "large.png", 4000, 3000);
    EXPECT_TRUE(util::downscale_image_file(large, 1920));
    EXPECT_EQ(QImage(large).size(), QSize(1920, 1440));

    const QString tall = saved_image(m_workDir, "tall.png", 1000, 3000);
    EXPECT_TRUE(util::downscale_image_file(tall, 1920));
    EXPECT_EQ(QImage(tall).size(), QSize(640, 1920));

    const QString fitting = saved_image(m_workDir, "fitting.png", 1920, 1080);
    const auto modified = QFileInfo(fitting).lastModified();
    EXPECT_TRUE(util::downscale_image_file(fitting, 1920));
    EXPECT_EQ(QFileInfo(fitting).lastModified(), modified);
}

// File systems take names of at most 255 bytes: a longer stem is cut at a character boundary,
// the tail (the page and the suffix) kept whole.
TEST(FileNames, LongNamesAreCutWithinTheBytesAFileSystemTakes) {
    const QString accented = QString("e") + QChar(0x0301);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        QString stem;
        QString kept;
    } cases[] = {
        {"季度 review", "季度 review"},
        {QString(247, 'a'), QString(247, 'a')},
        {QString(248, 'a'), QString(247, 'a')},
        {QString(90, QChar(0x5b63)), QString(82, QChar(0x5b63))},
        // 4 bytes each: 61 of them are 244 bytes, and the 62nd is not split.
        {emoji.repeated(70), emoji.repeated(61)},
        // 3 bytes each (a letter and its accent): 82 of them are 246 bytes, the 83rd is whole
        // or not there.
        {accented.repeated(90), accented.repeated(82)},
    };
    for (const auto& c : cases) {
        const QString name = util::bounded_file_name(c.stem, " - 3.jpg");
        EXPECT_EQ(name, c.kept + " - 3.jpg") << c.stem.size();
        EXPECT_LE(name.toUtf8().size(), util::kMaxFileNameBytes);
    }
}

TEST_F(AppTest, Md5Checksums) {
    EXPECT_EQ(util::string_md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    const QString path = QString::fromStdString(m_workDir.file("abc.txt"));
    VLTest::writeFile(path.toStdString(), "abc");
    EXPECT_EQ(util::file_md5_hex(path), "900150983cd24fb0d6963f7d28e17f72");
    try {
        util::file_md5_hex(path + ".missing");
        FAIL() << "no exception";
    } catch (const char* error) {
        EXPECT_STREQ(error, "file not exists");
    }
}

TEST_F(AppTest, TextBlockPictureWidth) {
    const QString path = QString::fromStdString(m_workDir.file("text.png"));
    const QPixmap wide = util::render_text_block_pixmap(
        path, "short\n" + QString("word ").repeated(80) + "\nend", 24, "#FFFFFFFF", "#FF212121");
    EXPECT_EQ(wide.width(), 823);
    EXPECT_GT(wide.height(), 3 * 24);  // the long line wraps
    EXPECT_EQ(QImage(path).size(), wide.size());
    EXPECT_EQ(QImage(path).pixelColor(0, 0), QColor("#FF212121"));

    const QPixmap narrow =
        util::render_text_block_pixmap(path, "ab\n\nabcd", 24, "#FFFFFFFF", "#FF212121");
    EXPECT_GT(narrow.width(), 0);
    EXPECT_LT(narrow.width(), 823);
}

TEST_F(AppTest, RoundedImagesKeepOnlyTheRoundedCorners) {
    QImage square(40, 40, QImage::Format_ARGB32);
    square.fill(Qt::red);
    const QImage round = util::make_round_image(square);
    EXPECT_EQ(qAlpha(round.pixel(0, 0)), 0);
    EXPECT_EQ(round.pixel(20, 20), QColor(Qt::red).rgba());
    const QImage square_corners = util::make_rounded_image(square, 10, false, false, false, false);
    for (const QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 39), QPoint(39, 39)})
        EXPECT_EQ(square_corners.pixel(corner), QColor(Qt::red).rgba()) << corner.x() << corner.y();
    const QImage one_round = util::make_rounded_image(square, 10, true, false, false, false);
    EXPECT_EQ(qAlpha(one_round.pixel(0, 0)), 0);
    EXPECT_EQ(one_round.pixel(39, 0), QColor(Qt::red).rgba());
}

// A sound server of the test's own with one null sink as its default playback device.
class SoundServer {
public:
    static constexpr const char* kSink = "velorin_test";

    SoundServer() {
        const QString home = QString::fromStdString(m_dir.path());
        VLTest::writeFile(m_dir.file("default.pa"),
                          "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                              m_dir.file("native") + "\n" +
                              "load-module module-null-sink sink_name=" + kSink + "\n" +
                              "set-default-sink " + kSink + "\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", home + "config");
        environment.insert("PULSE_RUNTIME_PATH", home + "runtime");
        environment.insert("PULSE_STATE_PATH", home + "state");
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start("pulseaudio",
                       {"-n", "-F", home + "default.pa", "--daemonize=no", "--exit-idle-time=-1",
                        "--use-pid-file=false", "--log-target=stderr", "--log-level=error"});
        qputenv("PULSE_SERVER", "unix:" + QByteArray::fromStdString(m_dir.file("native")));
    }
    ~SoundServer() {
        stop();
        qputenv("PULSE_SERVER", m_previous);
    }
    bool started() {
        return m_server.waitForStarted() &&
               VLTest::wait_until([&] { return pactl({"info"}).contains("Server String"); });
    }
    void stop() {
        m_server.kill();
        m_server.waitForFinished();
    }
    // What pactl answers, talking to this server, in its untranslated texts.
    static QString pactl(const QStringList& arguments) {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C");
        client.setProcessEnvironment(environment);
        client.start("pactl", arguments);
        client.waitForFinished();
        return QString::fromUtf8(client.readAllStandardOutput());
    }
    static QString volume() { return pactl({"get-sink-volume", kSink}).section('\n', 0, 0); }

private:
    VLTest::TempDir m_dir;
    QProcess m_server;
    QByteArray m_previous = qgetenv("PULSE_SERVER");
};

TEST_F(AppTest, WithoutASoundServerTheSpeakerReportsFailure) {
    EXPECT_NE(util::set_speaker_muted(true), 0);
    EXPECT_NE(util::set_speaker_muted(false), 0);
    EXPECT_THROW(util::is_speaker_muted(), util::speaker_unavailable);
}

TEST_F(AppTest, MutingTheSpeakerGivesItsVolumeBack) {
    SoundServer server;
    ASSERT_TRUE(server.started());
    SoundServer::pactl({"set-sink-volume", SoundServer::kSink, "26214"});
    const QString before = SoundServer::volume();
    ASSERT_TRUE(before.contains("26214 /  40%")) << qPrintable(before);
    EXPECT_FALSE(util::is_speaker_muted());

    EXPECT_EQ(util::set_speaker_muted(true), 0);
    EXPECT_TRUE(util::is_speaker_muted());
    EXPECT_TRUE(SoundServer::volume().contains("0 /   0%")) << qPrintable(SoundServer::volume());
    EXPECT_EQ(util::set_speaker_muted(false), 0);
    EXPECT_EQ(SoundServer::volume(), before);
    EXPECT_FALSE(util::is_speaker_muted());

    // The server goes away: the button's switch fails and says so.
    server.stop();
    EXPECT_NE(util::set_speaker_muted(true), 0);
    EXPECT_THROW(util::is_speaker_muted(), util::speaker_unavailable);
}

TEST_F(AppTest, IdentityUpdaterAndQuitting) {
    app::set_identity();
    EXPECT_EQ(QApplication::applicationName(), "维洛");
    EXPECT_EQ(QApplication::applicationVersion(), "3.0.19016");
    EXPECT_EQ(QApplication::font().family(), "微软雅黑");
    EXPECT_EQ(QApplication::font().pointSize(), 10);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    app::init_updater();
    EXPECT_EQ(util::updater::instance().calls().mid(0, 4),
              QStringList({"set_appcast_url", "set_app_details(mardusk,维洛,3.0.19016)",
                           "set_dsa_pub_pem", "init"}));
    EXPECT_TRUE(util::updater::instance().dsa_pub_pem().startsWith("-----BEGIN PUBLIC KEY-----"));
    VLTest::writeFile("status", "{}");
    app::on_about_to_quit();
    EXPECT_EQ(util::updater::instance().calls().last(), "cleanup");
    EXPECT_FALSE(QFile::exists("status"));
}

TEST_F(AppTest, ClosingTheHiddenMainWindowQuits) {
    app::MainWindow window;
    window.checkForUpdates();
    EXPECT_EQ(util::updater::instance().calls().last(), "check_update_with_ui");
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer give_up;
    QObject::connect(&give_up, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    give_up.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    // The handler widget lives on in the process; the window must not take it along.
    window.takeCentralWidget();
}
