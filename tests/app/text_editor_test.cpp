/*
 * Works the text block dialog through its buttons and editor and judges it by widget state, by the
 * picture it leaves in the cache directory and by the engine calls recorded as strings in
 * m_engine.calls. newBlock and edited open the two modes, inserting and updating. Accepting writes
 * the picture under a name made from text, colours and size, then sends a call that carries the
 * picture's width and height. The call list outlives each dialog, so a test that checks several
 * actions clears it between them.
 */
#include "app/board_tools_fixture.h"
#include "app/panel_fixture.h"

#include "util/app_paths.h"
#include "widget/text_block_file_name.h"
#include "widget/textinput_dialog.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextEdit>

namespace widget = mardusk::velorin::widget;

namespace {

class TextEditorTest : public VLTest::BoardToolTest {
protected:
    // The window gets its size before a dialog is made, because the dialog covers it and the
    // screenshot is measured against it.
    void SetUp() override {
        VLTest::BoardToolTest::SetUp();
        m_window.resize(1000, 700);
        m_window.show();
    }

    // Opens at size 40 without block or widget id. The text colour passed is fully transparent,
    // yet the first colour button is checked and an accepted block is sent as #ff000000.
    std::unique_ptr<widget::textinput_dialog> newBlock() {
        return std::make_unique<widget::textinput_dialog>(&m_window, false, "", "", "#00000000",
                                                          "#00f2f2f2", 40, "", &m_board);
    }
    // The ids b1 and w1 come back in the updateText and delete calls, which ties those calls to
    // this block.
    std::unique_ptr<widget::textinput_dialog> edited(int size, const QString& color = "#ff000000",
                                                     const QString& text = "hello") {
        return std::make_unique<widget::textinput_dialog>(&m_window, true, "b1", text, color,
                                                          "#00f2f2f2", size, "w1", &m_board);
    }
    static int checkedColor(const widget::textinput_dialog& dialog) {
        return dialog.colorGroup().checkedId();
    }
    // Every character's colour in the editor, as HexArgb names.
    static QSet<QString> textColors(QTextEdit* editor) {
        // A fragment is a run of characters in one format, so a single entry in the set means the
        // whole text has that colour; an empty document gives an empty set.
        QSet<QString> colors;
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                colors << it.fragment().charFormat().foreground().color().name(QColor::HexArgb);
        return colors;
    }

    // Parent of the dialogs. The tests hold those in unique_ptr locals, which are gone before the
    // fixture, so the window does not delete them a second time.
    QWidget m_window;
};

TEST_F(TextEditorTest, ANewBlockAcceptsOnlyVisibleText) {
    auto dialog = newBlock();
    EXPECT_EQ(dialog->sizeLabel()->text(), "40");
    EXPECT_EQ(checkedColor(*dialog), 0);
    EXPECT_FALSE(dialog->acceptButton()->isEnabled());
    EXPECT_FALSE(dialog->clearButton()->isEnabled());
    EXPECT_TRUE(dialog->deleteButton()->isHidden());
    EXPECT_EQ(dialog->size(), m_window.size());

    // Clear reacts to any text, Accept needs a character that is not blank: three blanks enable
    // only the first.
    dialog->editor()->setPlainText("   ");
    EXPECT_TRUE(dialog->clearButton()->isEnabled());
    EXPECT_FALSE(dialog->acceptButton()->isEnabled());
    dialog->editor()->setPlainText(" a ");
    EXPECT_TRUE(dialog->acceptButton()->isEnabled());
    dialog->clearButton()->click();
    EXPECT_TRUE(dialog->editor()->toPlainText().isEmpty());
    EXPECT_FALSE(dialog->acceptButton()->isEnabled());
    EXPECT_FALSE(dialog->clearButton()->isEnabled());
}

TEST_F(TextEditorTest, FontSizeStaysFrom30To80) {
    // A click at the limit changes nothing: 79 goes to 80, and 80 stays. The button on that side
    // is disabled by the click that ends there, not by the starting size.
    const struct {
        int start;
        bool increase;
        const char* shown;
        bool increaseEnabled;
        bool decreaseEnabled;
    } cases[] = {
        {79, true, "80", false, true},  {80, true, "80", false, true},
        {31, false, "30", true, false}, {30, false, "30", true, false},
        {50, true, "51", true, true},
    };
    for (const auto& c : cases) {
        auto dialog = edited(c.start);
        EXPECT_TRUE(dialog->increaseButton()->isEnabled()) << c.start;
        EXPECT_TRUE(dialog->decreaseButton()->isEnabled()) << c.start;
        EXPECT_EQ(dialog->sizeLabel()->text(), QString::number(c.start));
        (c.increase ? dialog->increaseButton() : dialog->decreaseButton())->click();
        EXPECT_EQ(dialog->sizeLabel()->text(), c.shown) << c.start;
        EXPECT_EQ(dialog->editor()->font().pixelSize(), QString(c.shown).toInt()) << c.start;
        EXPECT_EQ(dialog->increaseButton()->isEnabled(), c.increaseEnabled) << c.start;
        EXPECT_EQ(dialog->decreaseButton()->isEnabled(), c.decreaseEnabled) << c.start;
    }
    // Back down from the top enables increase again.
    auto dialog = edited(79);
    dialog->increaseButton()->click();
    dialog->decreaseButton()->click();
    EXPECT_EQ(dialog->sizeLabel()->text(), "79");
    EXPECT_TRUE(dialog->increaseButton()->isEnabled());
}

TEST_F(TextEditorTest, AnEditedBlocksColourIsCheckedAndAClickRecoloursAllText) {
    auto fourth = edited(40, "#ff2962ff");
    EXPECT_EQ(checkedColor(*fourth), 3);
    EXPECT_EQ(textColors(fourth->editor()), QSet<QString>({"#ff2962ff"}));
    EXPECT_TRUE(fourth->acceptButton()->isEnabled());
    EXPECT_FALSE(fourth->deleteButton()->isHidden());

    // A colour of its own keeps the first button checked and the text its colour.
    auto other = edited(40, "#ff123456");
    EXPECT_EQ(checkedColor(*other), 0);
    EXPECT_EQ(textColors(other->editor()), QSet<QString>({"#ff123456"}));

    auto typed = newBlock();
    // Two paragraphs, so that recolouring has to reach past the first; the characters themselves
    // must stay as typed.
    typed->editor()->setPlainText("abc\ndef");
    typed->colorGroup().button(1)->click();
    EXPECT_EQ(typed->editor()->toPlainText(), "abc\ndef");
    EXPECT_EQ(textColors(typed->editor()), QSet<QString>({"#ffff0000"}));
}

TEST_F(TextEditorTest, AcceptingANewBlockWritesItsPictureAndInsertsIt) {
    // The name other participants derive for the same content.
    EXPECT_EQ(widget::text_block_file_name("abc", QColor("#ff000000"), QColor("#00f2f2f2"), 40),
              mardusk::velorin::util::cache_dir() + "2202c39a760c0ff6d0043eb66f245e16.png");
    // The size is part of the name; otherwise 40 and 41 would share one picture file.
    EXPECT_NE(widget::text_block_file_name("abc", QColor("#ff000000"), QColor("#00f2f2f2"), 41),
              widget::text_block_file_name("abc", QColor("#ff000000"), QColor("#00f2f2f2"), 40));

    auto dialog = newBlock();
    dialog->show();
    dialog->editor()->setPlainText("abc");
    dialog->acceptButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    const QString file =
        mardusk::velorin::util::cache_dir() + "2202c39a760c0ff6d0043eb66f245e16.png";
    const QImage picture(file);
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(m_engine.calls.size(), 1);
    // The id is not known beforehand, so the pattern asks only for its 36-character form and
    // captures the width and height to compare with the picture.
    const QRegularExpression call(
        "^insertText\\(([0-9a-f-]{36}), abc, #ff000000, #00f2f2f2, 40, (\\d+), (\\d+)\\)$");
    const auto match = call.match(m_engine.calls[0]);
    ASSERT_TRUE(match.hasMatch()) << m_engine.calls[0].toStdString();
    EXPECT_EQ(QSize(match.captured(2).toInt(), match.captured(3).toInt()), picture.size());
}

TEST_F(TextEditorTest, ATextTooLongToDrawIsNotSent) {
    auto dialog = newBlock();
    dialog->show();
    // Taller than the largest picture drawn.
    dialog->editor()->setPlainText(QString("line\n").repeated(1000));
    // 40 clicks take the size from 40 to its limit of 80, so over 1000 lines come to roughly
    // 80,000 pixels of height.
    for (int i = 0; i < 40; ++i) dialog->increaseButton()->click();
    dialog->acceptButton()->click();
    EXPECT_TRUE(m_engine.calls.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(TextEditorTest, AnEditIsUpdatedDeletedOnlyOnYesAndCancelSendsNothing) {
    auto dialog = edited(40, "#ff000000", "old");
    dialog->show();
    dialog->editor()->setPlainText("new");
    dialog->increaseButton()->click();
    dialog->acceptButton()->click();
    ASSERT_EQ(m_engine.calls.size(), 1);
    // The size is 41 after one click on increase, and the name has to be derived with that to find
    // the new picture.
    const QString file =
        widget::text_block_file_name("new", QColor("#ff000000"), QColor("#00f2f2f2"), 41);
    const QSize size = QImage(file).size();
    EXPECT_EQ(m_engine.calls[0],
              QString("updateText(b1, new, #ff000000, #00f2f2f2, 41, %1, %2, w1)")
                  .arg(size.width())
                  .arg(size.height()));
    m_engine.calls.clear();

    auto deleting = edited(40);
    deleting->show();
    {
        // The answer has to be in place before the click, since the question is asked and answered
        // inside click().
        VLTest::MessageBoxAnswer answer(QMessageBox::No);
        deleting->deleteButton()->click();
        EXPECT_EQ(answer.text(), "确定要删除当前文本?");
    }
    EXPECT_TRUE(deleting->isVisible());
    EXPECT_TRUE(m_engine.calls.isEmpty());
    {
        VLTest::MessageBoxAnswer answer(QMessageBox::Yes);
        deleting->deleteButton()->click();
    }
    EXPECT_FALSE(deleting->isVisible());
    EXPECT_EQ(m_engine.calls, QStringList({"sendWidgetCommand(11, b1, w1)"}));
    m_engine.calls.clear();

    auto cancelled = edited(40);
    cancelled->show();
    cancelled->editor()->setPlainText("changed");
    cancelled->cancelButton()->click();
    EXPECT_FALSE(cancelled->isVisible());
    EXPECT_TRUE(m_engine.calls.isEmpty());
}

TEST_F(TextEditorTest, Screenshot) {
    auto dialog = newBlock();
    dialog->editor()->setPlainText("维洛 text");
    dialog->show();
    ASSERT_TRUE(VLTest::wait_until([&] { return dialog->panel()->isVisible(); }));
    const QImage shot = dialog->grab().toImage();
    EXPECT_EQ(shot.size(), m_window.size());
    // The window shows under the backdrop, dimmed by its black of alpha 150.
    const QColor covered = m_window.grab().toImage().pixelColor(5, 5);
    EXPECT_EQ(shot.pixelColor(5, 5).alpha(), 255);
    // Black of alpha 150 leaves 105 of 255 parts: a red of 240 becomes 240 * 105 / 255 = 98. The
    // margin of 2 is for rounding.
    EXPECT_NEAR(shot.pixelColor(5, 5).red(), covered.red() * (255 - 150) / 255, 2);
    const QRect panel = dialog->panel()->geometry();
    EXPECT_GE(panel.width(), 3 * 210);
    // The window is 1000 x 700, so the centre is near (500, 350).
    EXPECT_NEAR(panel.center().x(), m_window.width() / 2, 2);
    EXPECT_NEAR(panel.center().y(), m_window.height() / 2, 2);
    // Beside the colour row, inside the panel's border.
    EXPECT_EQ(shot.pixelColor(panel.left() + 3, panel.top() + 3), QColor(241, 241, 241));
    EXPECT_EQ(shot.pixelColor(panel.left(), panel.center().y()).rgb(), QColor(192, 192, 192).rgb());
}

}  // namespace
