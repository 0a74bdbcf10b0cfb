#include "app/app_fixture.h"
#include "app/recording_board_engine.h"

#include "service/local_file_prep.h"
#include "service/whiteboardsvc.h"
#include "support/pdf_writer.h"
#include "util/app_paths.h"
#include "util/checksums.h"
#include "util/image_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>
#include <QtEndian>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <random>
#include <thread>

using mardusk::velorin::service::whiteboardsvc;
namespace util = mardusk::velorin::util;

namespace {

class WhiteboardTest : public VLTest::AppTest {
protected:
    VLTest::RecordingBoardEngine m_engine;
    whiteboardsvc m_board{&m_engine};
};

TEST_F(WhiteboardTest, PageCommandsPostTheirKindAndArgument) {
    m_board.goto_page("3");
    m_board.goto_next_page();
    m_board.insert_page_after("p1");
    m_board.delete_page("p2");
    m_board.delete_text_block("t", "page");
    EXPECT_EQ(m_engine.calls,
              QStringList({"sendUICommand(8, 3)", "sendUICommand(6, )", "sendUICommand(19, p1)",
                           "sendUICommand(20, p2)", "sendWidgetCommand(11, t, page)"}));
}

// The loading animation's sprite sheet is recorded before the renderer that takes it is made.
TEST_F(WhiteboardTest, TheRendererStartsWithTheLoadingAnimation) {
    m_board.init_renderer();
    const QString config = util::config_dir();
    EXPECT_EQ(m_engine.calls,
              QStringList({"addRenderResource(animation, " + config + "LoadingAnimation.json, " +
                               config + "LoadingAnimation.png)",
                           "createRenderer(1)", "initializeRenderer()"}));
}

TEST_F(WhiteboardTest, PenStylesChangeOnlyTheirOwnRecord) {
    QSignalSpy pen(&m_board, &whiteboardsvc::penstyle_changed);
    m_board.set_pen_style(1, "#80FF0000", 22);
    EXPECT_EQ(m_board.status().highlighter.color, "#80FF0000");
    EXPECT_EQ(m_board.status().highlighter.width, 22);
    EXPECT_EQ(m_board.pen_style().color, "#FF000000");
    EXPECT_EQ(m_board.status().active_pen_kind, 1);

    m_board.set_pen_style(5, "#FF00FF00", 3);
    EXPECT_EQ(m_board.status().active_pen_kind, 5);
    EXPECT_EQ(m_engine.calls, QStringList({"setInkStyle(1, #80FF0000, 22)"}));
    ASSERT_EQ(pen.count(), 2);
    EXPECT_EQ(pen.at(0), QVariantList({"#80FF0000", 22}));
    EXPECT_EQ(pen.at(1), QVariantList({"#FF00FF00", 3}));
}

TEST_F(WhiteboardTest, ThemeBackgroundsRecolourThePen) {
    const struct {
        const char* background;
        const char* call;
        const char* pen;
    } cases[] = {
        {"#ff212121", "setInkStyle(0, #FFFFFFFF, -1)", "#FFFFFFFF"},
        {"#FF1F795E", "setInkStyle(0, #FFFFFFFF, -1)", "#FFFFFFFF"},
        {"#FFF5F5F5", "setInkStyle(0, #FF000000, -1)", "#FF000000"},
        {"#FFFF0000", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        VLTest::RecordingBoardEngine engine;
        whiteboardsvc board(&engine);
        board.set_pen_style(0, "#FF123456", 4);
        engine.calls.clear();
        QSignalSpy pen(&board, &whiteboardsvc::penstyle_changed);
        QSignalSpy background(&board, &whiteboardsvc::background_color_changed);
        board.update_background_color(c.background);
        EXPECT_EQ(background.count(), 1) << c.background;
        EXPECT_EQ(board.background_color(), QColor(c.background));
        if (!c.call) {
            EXPECT_TRUE(engine.calls.isEmpty());
            EXPECT_EQ(pen.count(), 0);
            EXPECT_EQ(board.pen_style().color, "#FF123456");
            continue;
        }
        EXPECT_EQ(engine.calls, QStringList({c.call})) << c.background;
        ASSERT_EQ(pen.count(), 1);
        EXPECT_EQ(pen.at(0), QVariantList({c.pen, -1}));
        EXPECT_EQ(board.pen_style().color, c.pen);
        EXPECT_EQ(board.pen_style().width, -1);
    }
}

TEST_F(WhiteboardTest, ResetReturnsTheDefaults) {
    m_board.update_page_number(4, 9);
    m_board.set_background_color("#FF00FF00");
    m_board.reset_status();
    EXPECT_EQ(m_board.current_page(), 1);
    EXPECT_EQ(m_board.page_count(), 0);
    EXPECT_EQ(m_board.pen_style().width, 2);
    EXPECT_FALSE(m_board.background_color().isValid());
}

TEST_F(WhiteboardTest, PageListIsTheSummariesArrayOrEmpty) {
    m_engine.page_summaries = R"([{"pageId":"p1"}])";
    EXPECT_EQ(m_board.page_list().at(0).toObject().value("pageId"), "p1");
    m_engine.page_summaries = R"({"pageId":"p1"})";
    EXPECT_TRUE(m_board.page_list().isEmpty());
}

class InsertImageTest : public WhiteboardTest {
protected:
    // Inserts as the picture picker does and waits for the outcome: the refusal, empty when
    // the picture went to the board.
    QString insert(const QString& id, const QString& name, const QString& path) {
        std::optional<QString> outcome;
        m_board.insert_image(id, name, path, QRect(0, 0, 500, 350),
                             [&](QString refusal) { outcome = refusal; });
        EXPECT_TRUE(VLTest::wait_until([&] { return outcome.has_value(); })) << qPrintable(path);
        return outcome.value_or("no outcome");
    }

    // The longest the GUI thread was held while the insert ran, and its outcome.
    std::pair<qint64, QString> insert_watching_the_gui(
        const std::function<void(whiteboardsvc::insert_done)>& start) {
        std::optional<QString> outcome;
        QElapsedTimer since_tick;
        qint64 longest = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout,
                         [&] { longest = std::max(longest, since_tick.restart()); });
        ticks.start(10);
        since_tick.start();
        start([&](QString refusal) { outcome = refusal; });
        EXPECT_TRUE(VLTest::wait_until([&] { return outcome.has_value(); }, 60000));
        return {longest, outcome.value_or("no outcome")};
    }
    // The picture's PNG bytes cut short, or with its picture data overwritten.
    QString damaged(const QString& name, bool truncated) {
        const QString path = picture(name, 300, 200);
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        QByteArray bytes = file.readAll();
        const int data = bytes.indexOf("IDAT") + 8;
        if (truncated)
            bytes.truncate(data + (bytes.size() - data) / 2);
        else
            bytes.replace(data, bytes.size() - data - 20,
                          QByteArray(bytes.size() - data - 20, '\x5a'));
        file.resize(0);
        file.write(bytes);
        return path;
    }
    QString picture(const QString& name, int width, int height) {
        const QString path = QString::fromStdString(m_workDir.file(name.toStdString()));
        QDir().mkpath(QFileInfo(path).path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(path, "PNG");
        return path;
    }
};

TEST_F(InsertImageTest, AShrunkCacheCopyIsInsertedAndReusedTheSecondTime) {
    const QString source = picture("x/pic.png", 3000, 1000);
    const QString md5 = util::file_md5_hex(source);
    EXPECT_EQ(insert("id", md5, source), "");
    const QString cached = QDir::toNativeSeparators(util::cache_dir() + md5 + ".png");
    ASSERT_EQ(QImage(cached).width(), 1920);
    const QString expected = QString("insertLocalFile(id, pic.png, %1, %2, 0, 0, 500, 350)")
                                 .arg(QString(util::file_md5_hex(cached)), cached);
    // Without a name the picker's checksum is computed on the way.
    EXPECT_EQ(insert("id2", QString(), source), "");
    ASSERT_EQ(m_engine.calls.size(), 2);
    EXPECT_EQ(m_engine.calls.at(0), expected);
    EXPECT_EQ(m_engine.calls.at(1), QString(expected).replace("(id,", "(id2,"));
}

// The board types a resource by its suffix: under its bare name, a picture went to everyone and
// showed nowhere.
TEST_F(InsertImageTest, ASourceWithoutSuffixIsCachedUnderTheSuffixOfWhatItIs) {
    const QString source = picture("plain", 10, 10);
    m_board.insert_dropped_file("id", "abc", source, 0.5f, 0.5f, 0.25f, 0.25f);
    ASSERT_TRUE(VLTest::wait_until([&] { return m_engine.calls.size() == 1; }));
    EXPECT_TRUE(QFile::exists(util::cache_dir() + "abc.png"));
    EXPECT_FALSE(QFile::exists(util::cache_dir() + "abc"));
    EXPECT_TRUE(m_engine.calls.at(0).startsWith("dropLocalFile(id, plain, "));
}

TEST_F(InsertImageTest, UnreadableOrUnsafeSourcesAreNotInserted) {
    const QString text = QString::fromStdString(m_workDir.file("notes.png"));
    VLTest::writeFile(text.toStdString(), "not a picture");
    EXPECT_NE(insert("a", "m1", text), "");
    EXPECT_EQ(insert("b", "m2", QString::fromStdString(m_workDir.file("missing.png"))),
              "无法插入：文件无法读取");
    EXPECT_EQ(insert("c", "../../m3", picture("ok.png", 10, 10)), "");
    ASSERT_EQ(m_engine.calls.size(), 1);
    EXPECT_TRUE(
        m_engine.calls.at(0).contains(util::cache_dir() + util::string_md5_hex("../../m3")));
}

// Files a user may pick that once hung or fooled the insert (a FIFO named x.png hung it for
// ever, an 8 GB file held the GUI 33 s, a truncated or corrupt PNG went in): each is refused
// with its reason, and the GUI thread is never held; a large file within the limit is read,
// copied and hashed away from it.
TEST_F(InsertImageTest, FilesThatAreNoWholePictureAreRefusedWithoutHoldingTheGui) {
    const QString fifo = QString::fromStdString(m_workDir.file("x.png"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString huge = QString::fromStdString(m_workDir.file("huge.png"));
    const QString large = QString::fromStdString(m_workDir.file("report.pdf"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("%PDF-") == 5 &&
                    file.resize(8ll << 30));
    }
    VLTest::writePdf(large.toStdString(), 90 << 20);
    QDir(QString::fromStdString(m_workDir.path())).mkdir("folder.png");
    // A bitmap's header declaring 30000 x 30000 with no pixels: converting it to PNG must not
    // decode (and allocate) it first.
    const QString giant = QString::fromStdString(m_workDir.file("giant.bmp"));
    {
        QByteArray header(54, '\0');
        header[0] = 'B';
        header[1] = 'M';
        qToLittleEndian<quint32>(54, header.data() + 2);
        qToLittleEndian<quint32>(54, header.data() + 10);
        qToLittleEndian<quint32>(40, header.data() + 14);
        qToLittleEndian<qint32>(30000, header.data() + 18);
        qToLittleEndian<qint32>(30000, header.data() + 22);
        qToLittleEndian<quint16>(1, header.data() + 26);
        qToLittleEndian<quint16>(24, header.data() + 28);
        VLTest::writeFile(giant.toStdString(), header.toStdString());
    }
    const struct {
        QString path;
        bool picture;
        const char* refusal;
    } cases[] = {
        {fifo, true, "无法插入：只能插入普通文件"},
        {QString::fromStdString(m_workDir.file("folder.png")), true, "无法插入：只能插入普通文件"},
        {huge, true, "无法插入：文件超过 100 MB"},
        {damaged("truncated.png", true), true, "无法插入：文件不是可以显示的图片"},
        {damaged("corrupt.png", false), true, "无法插入：文件不是可以显示的图片"},
        {giant, false, "无法插入：文件不是可以显示的图片"},
        {large, false, ""},
    };
    for (const auto& c : cases) {
        const auto [longest, refusal] =
            insert_watching_the_gui([&](whiteboardsvc::insert_done done) {
                if (c.picture)
                    m_board.insert_image("id", QString(), c.path, QRect(0, 0, 500, 350), done);
                else
                    m_board.insert_dropped_file("id", QString(), c.path, 0, 0, 1, 1, done);
            });
        std::cout << "[ figures  ] insert " << QFileInfo(c.path).fileName().toStdString()
                  << ": GUI thread held at most " << longest << " ms\n";
        const QString expected = QString::fromUtf8(c.refusal);
        EXPECT_EQ(refusal.left(expected.size()), expected) << qPrintable(refusal);
        EXPECT_EQ(refusal.isEmpty(), expected.isEmpty()) << qPrintable(c.path);
        EXPECT_LT(longest, 500) << qPrintable(c.path);
    }
    ASSERT_EQ(m_engine.calls.size(), 1);
    EXPECT_TRUE(m_engine.calls.front().startsWith("dropLocalFile(id, report.pdf, "));
}

// A kill while a picture was shrunk left a part of it under its cache name 10 times out of 10,
// and the cache never replaced it: the shrunk picture now replaces the copy whole, and a copy
// that no longer decodes is made again.
TEST_F(InsertImageTest, AKilledShrinkNeverPoisonsTheCache) {
    const QString source = picture("big.png", 2400, 1800);
    const QString md5 = util::file_md5_hex(source);
    const QString cached = QDir::toNativeSeparators(util::cache_dir() + md5 + ".png");
    std::mt19937 random(7);
    int poisoned = 0;
    constexpr int kKills = 6;
    for (int kill_number = 0; kill_number < kKills; ++kill_number) {
        QFile::remove(cached);
        ASSERT_TRUE(QFile::copy(source, cached));
        const pid_t shrinker = fork();
        // Each pass shrinks the picture a little more, so that every pass writes it anew.
        if (shrinker == 0)
            for (int edge = 1900;; --edge) util::downscale_image_file(cached, edge);
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 250));
        kill(shrinker, SIGKILL);
        waitpid(shrinker, nullptr, 0);
        if (QImage(cached).isNull()) ++poisoned;
    }
    EXPECT_EQ(poisoned, 0) << "of " << kKills << " kills";

    // A copy that an older program left unfinished is made again from the source.
    QFile::resize(cached, 100);
    EXPECT_EQ(insert("id", md5, source), "");
    EXPECT_EQ(QImage(cached).width(), whiteboardsvc::kMaxImageEdge);
}

}  // namespace
