#include "app/app_fixture.h"

#include "app/application.h"
#include "app/main_window.h"
#include "app/sound_server.h"
#include "platform/speaker.h"
#include "platform/updater.h"
#include "util/checksums.h"
#include "util/file_names.h"
#include "util/image_helpers.h"
#include "util/picture_decode.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>

#include <functional>

namespace util = mardusk::velorin::util;
namespace app = mardusk::velorin::app;
using VLTest::AppTest;
using VLTest::SoundServer;

namespace {

QString saved_image(const VLTest::TempDir& dir, const char* name, int width, int height) {
    const QString path = QString::fromStdString(dir.file(name));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path);
    return path;
}

// A GIF of one white pixel on a screen of the given size, which its decoder allocates whole.
QByteArray gif_on_screen(int width, int height) {
    QByteArray bytes("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                     ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                     35);
    bytes[6] = char(width & 0xff);
    bytes[7] = char(width >> 8);
    bytes[8] = char(height & 0xff);
    bytes[9] = char(height >> 8);
    return bytes;
}

}  // namespace

// Head pictures are decoded on a worker of their own and arrive on the GUI thread, never before
// the call returned and never to an asker gone meanwhile; a GIF whose screen is past the pixel
// bound is refused however small its frame.
TEST_F(AppTest, HeadPicturesAreDecodedOffTheCallersThreadWithinTheirBound) {
    const QSize shown(72, 72);
    const struct {
        const char* name;
        QByteArray bytes;
        bool decoded;
    } rows[] = {
        {"a GIF of a 3000 x 3000 screen", gif_on_screen(3000, 3000), false},
        {"a GIF of a 1 x 1 screen", gif_on_screen(1, 1), true},
        {"a GIF of a 2000 x 2000 screen", gif_on_screen(2000, 2000), true},
    };
    for (const auto& row : rows) {
        const QString path = QString::fromStdString(m_workDir.file("head.gif"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.bytes);
        file.close();
        EXPECT_EQ(util::load_picture(path, shown).isNull(), !row.decoded) << row.name;

        QObject asker;
        int answers = 0;
        QImage answer;
        util::load_picture_later(path, shown, &asker, [&](const QImage& image) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread()) << row.name;
            answer = image;
            ++answers;
        });
        EXPECT_EQ(answers, 0) << row.name << ": the caller waited for the decode";
        ASSERT_TRUE(VLTest::wait_until([&] { return answers == 1; })) << row.name;
        EXPECT_EQ(answer.isNull(), !row.decoded) << row.name;
        if (row.decoded) EXPECT_LE(answer.width(), shown.width()) << row.name;
    }

    int late = 0;
    {
        QObject gone;
        util::decode_picture_later(gif_on_screen(1, 1), shown, &gone,
                                   [&](const QImage&) { ++late; });
    }
    bool after = false;
    util::decode_picture_later(gif_on_screen(1, 1), shown, qApp,
                               [&](const QImage&) { after = true; });
    ASSERT_TRUE(VLTest::wait_until([&] { return after; }));
    EXPECT_EQ(late, 0) << "an asker gone receives nothing";
}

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

TEST_F(AppTest, WithoutASoundServerTheSpeakerReportsFailure) {
    EXPECT_NE(util::set_speaker_muted(true), 0);
    EXPECT_NE(util::set_speaker_muted(false), 0);
    EXPECT_THROW(util::is_speaker_muted(), util::speaker_unavailable);
}

// The speaker is muted by the sink's mute flag: its volume stays as the user set it.
TEST_F(AppTest, MutingTheSpeakerGivesItsVolumeBack) {
    SoundServer server;
    ASSERT_TRUE(server.started());
    SoundServer::pactl({"set-sink-volume", SoundServer::kSink, "26214"});
    const QString before = SoundServer::volume();
    ASSERT_TRUE(before.contains("26214 /  40%")) << qPrintable(before);
    EXPECT_FALSE(util::is_speaker_muted());

    EXPECT_EQ(util::set_speaker_muted(true), 0);
    EXPECT_TRUE(util::is_speaker_muted());
    EXPECT_TRUE(SoundServer::muted());
    EXPECT_EQ(SoundServer::volume(), before);
    EXPECT_EQ(util::set_speaker_muted(false), 0);
    EXPECT_FALSE(SoundServer::muted());
    EXPECT_EQ(SoundServer::volume(), before);
    EXPECT_FALSE(util::is_speaker_muted());

    // Muted twice, unmuted once: audible.
    EXPECT_EQ(util::set_speaker_muted(true), 0);
    EXPECT_EQ(util::set_speaker_muted(true), 0);
    EXPECT_EQ(util::set_speaker_muted(false), 0);
    EXPECT_FALSE(SoundServer::muted());
    EXPECT_EQ(SoundServer::volume(), before);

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

// After the identity test, which counts the updater's calls from the start of the process.
// Muted in one run, the speaker is audible again once the program quits. A run that ended
// without quitting (killed) leaves the sink muted: the next run shows it muted, and its unmute
// gives the sound back, though that run never muted anything itself.
TEST_F(AppTest, TheSpeakerIsAudibleAgainAfterAQuitAndAfterARestart) {
    SoundServer server;
    ASSERT_TRUE(server.started());
    SoundServer::pactl({"set-sink-volume", SoundServer::kSink, "26214"});
    const QString before = SoundServer::volume();

    EXPECT_EQ(util::set_speaker_muted(true), 0);
    ASSERT_TRUE(SoundServer::muted());
    app::on_about_to_quit();
    EXPECT_FALSE(SoundServer::muted());
    EXPECT_EQ(SoundServer::volume(), before);
    // Given back once: a later quit leaves a mute of someone else's alone.
    SoundServer::pactl({"set-sink-mute", SoundServer::kSink, "1"});
    app::on_about_to_quit();
    EXPECT_TRUE(SoundServer::muted());

    // What a killed run left behind, as the next run finds it.
    EXPECT_TRUE(util::is_speaker_muted());
    EXPECT_EQ(util::set_speaker_muted(false), 0);
    EXPECT_FALSE(SoundServer::muted());
    EXPECT_EQ(SoundServer::volume(), before);
    EXPECT_FALSE(util::is_speaker_muted());
}

// The default playback device changes while the speaker is muted: the unmute, the board's leave
// and the quit each give back the sink that was muted, and leave the new default as it was.
TEST_F(AppTest, TheMutedSpeakerIsGivenBackAfterTheDefaultDeviceChanged) {
    const struct {
        const char* name;
        std::function<void()> end;
        bool newDefaultMutedBefore, newDefaultMutedAfter;
    } cases[] = {
        {"unmute", [] { EXPECT_EQ(util::set_speaker_muted(false), 0); }, false, false},
        {"unmute of a new default muted by someone else",
         [] { EXPECT_EQ(util::set_speaker_muted(false), 0); }, true, false},
        {"leave", [] { util::give_speaker_back(); }, false, false},
        {"leave with a new default muted by someone else", [] { util::give_speaker_back(); }, true,
         true},
        {"quit", [] { app::on_about_to_quit(); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundServer server;
        ASSERT_TRUE(server.started());
        ASSERT_EQ(util::set_speaker_muted(true), 0);
        ASSERT_TRUE(SoundServer::muted());
        ASSERT_TRUE(SoundServer::plug_in("headset"));
        if (c.newDefaultMutedBefore) SoundServer::pactl({"set-sink-mute", "headset", "1"});
        c.end();
        EXPECT_FALSE(SoundServer::muted()) << "the sink that was muted";
        // An unmute gives the sound back whoever muted it; the leave and the quit give back only
        // what this process muted.
        EXPECT_EQ(SoundServer::muted("headset"), c.newDefaultMutedAfter);
        // Given back once: a later leave leaves alone what the user muted since.
        SoundServer::pactl({"set-sink-mute", SoundServer::kSink, "1"});
        util::give_speaker_back();
        EXPECT_TRUE(SoundServer::muted());
    }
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
