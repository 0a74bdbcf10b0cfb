#include "app/app_fixture.h"
#include "app/recording_board_engine.h"

#include "service/whiteboardsvc.h"
#include "util/app_paths.h"
#include "util/checksums.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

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
    m_board.insert_image("id", md5, source, QRect(0, 0, 500, 350));
    const QString cached = QDir::toNativeSeparators(util::cache_dir() + md5 + ".png");
    ASSERT_EQ(QImage(cached).width(), 1920);
    const QString expected = QString("insertLocalFile(id, pic.png, %1, %2, 0, 0, 500, 350)")
                                 .arg(QString(util::file_md5_hex(cached)), cached);
    m_board.insert_image("id2", md5, source, QRect(0, 0, 500, 350));
    ASSERT_EQ(m_engine.calls.size(), 2);
    EXPECT_EQ(m_engine.calls.at(0), expected);
    EXPECT_EQ(m_engine.calls.at(1), QString(expected).replace("(id,", "(id2,"));
}

TEST_F(InsertImageTest, ASourceWithoutSuffixIsCachedUnderTheBareName) {
    const QString source = picture("plain", 10, 10);
    m_board.insert_dropped_file("id", "abc", source, 0.5f, 0.5f, 0.25f, 0.25f);
    EXPECT_TRUE(QFile::exists(util::cache_dir() + "abc"));
    ASSERT_EQ(m_engine.calls.size(), 1);
    EXPECT_TRUE(m_engine.calls.at(0).startsWith("dropLocalFile(id, plain, "));
}

TEST_F(InsertImageTest, UnreadableOrUnsafeSourcesAreNotInserted) {
    const QString text = QString::fromStdString(m_workDir.file("notes.png"));
    VLTest::writeFile(text.toStdString(), "not a picture");
    m_board.insert_image("a", "m1", text, QRect(0, 0, 500, 350));
    m_board.insert_image("b", "m2", QString::fromStdString(m_workDir.file("missing.png")),
                         QRect(0, 0, 500, 350));
    m_board.insert_image("c", "../../m3", picture("ok.png", 10, 10), QRect(0, 0, 500, 350));
    ASSERT_EQ(m_engine.calls.size(), 1);
    EXPECT_TRUE(
        m_engine.calls.at(0).contains(util::cache_dir() + util::string_md5_hex("../../m3")));
}

}  // namespace
