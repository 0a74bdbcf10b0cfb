/*
 * Drives three widgets directly, without showing them, and checks what a user would read off them:
 * text, enabled state, shown buttons and signal counts. The editor tests type into the inner field
 * and follow the confirmed text through Return and Escape. The timer tests either step the
 * countdown by hand or wait for it to run out, and the label test sizes the label with its own
 * font metrics.
 */
#include "app/app_fixture.h"

#include "widget/elided_label.h"
#include "widget/lineeditor.h"
#include "widget/timer_button.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using mardusk::velorin::widget::elided_label;
using mardusk::velorin::widget::lineeditor;
using mardusk::velorin::widget::timer_button;

namespace {

QLineEdit* field_of(lineeditor& editor) {
    return editor.findChild<QLineEdit*>();
}

TEST(LineEditor, EscapeBringsBackTheLastConfirmedText) {
    lineeditor editor;
    editor.set_text("a");
    QSignalSpy canceled(&editor, &lineeditor::canceled);
    QSignalSpy confirmed(&editor, &lineeditor::confirmed);

    editor.begin_edit();
    QTest::keyClicks(field_of(editor), "bc");
    EXPECT_EQ(editor.text(), "abc");
    QTest::keyClick(field_of(editor), Qt::Key_Escape);
    EXPECT_EQ(editor.text(), "a");
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_FALSE(editor.is_editing());

    editor.begin_edit();
    QTest::keyClicks(field_of(editor), "x");
    QTest::keyClick(field_of(editor), Qt::Key_Return);
    EXPECT_EQ(confirmed.count(), 1);
    editor.begin_edit();
    QTest::keyClicks(field_of(editor), "yz");
    QTest::keyClick(field_of(editor), Qt::Key_Escape);
    // Return moved the point that Escape goes back to: "a" plus "x" was confirmed, so "axyz" falls
    // back to "ax" and not to the first "a".
    EXPECT_EQ(editor.text(), "ax");
    EXPECT_TRUE(field_of(editor)->isReadOnly());
}

TEST(LineEditor, ReadOnlyNeverEditsAndShowsNoButton) {
    lineeditor editor;
    editor.set_readonly(true);
    editor.begin_edit();
    EXPECT_FALSE(editor.is_editing());
    editor.end_edit();
    // isHidden reads the button's own state; isVisible would be false for every button here, as
    // the editor itself is never shown.
    for (auto* button : editor.findChildren<QPushButton*>()) EXPECT_TRUE(button->isHidden());

    editor.set_readonly(false);
    int shown = 0;
    for (auto* button : editor.findChildren<QPushButton*>()) shown += !button->isHidden();
    EXPECT_EQ(shown, 1);
}

TEST(LineEditor, TextChangedFollowsTypingSetTextAndEveryUndoStep) {
    lineeditor editor;
    QSignalSpy changed(&editor, &lineeditor::text_changed);
    editor.set_text("a");
    ASSERT_EQ(changed.count(), 1);
    editor.begin_edit();
    QTest::keyClicks(field_of(editor), "bc");
    EXPECT_EQ(changed.count(), 3);
    QTest::keyClick(field_of(editor), Qt::Key_Escape);
    // The number of undo steps is left open; what counts is that the last signal carries the
    // restored text.
    EXPECT_GT(changed.count(), 3);
    EXPECT_EQ(changed.last().at(0).toString(), "a");
}

TEST(TimerButton, CountsDownTheSecondsAndComesBack) {
    timer_button button(1000, 180000);
    button.set_text("催一催");
    QSignalSpy complete(&button, &timer_button::complete);
    button.click();
    EXPECT_EQ(button.text(), "180s");
    EXPECT_FALSE(button.isEnabled());
    button.refresh();
    EXPECT_EQ(button.text(), "179s");
    // The first refresh left 179s; ticks 2 to 179 are 178 more, and 179 - 178 = 1. The 180th
    // refresh, after the loop, ends the countdown.
    for (int tick = 2; tick < 180; ++tick) button.refresh();
    EXPECT_EQ(button.text(), "1s");
    EXPECT_EQ(complete.count(), 0);
    button.refresh();
    EXPECT_EQ(button.text(), "催一催");
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(complete.count(), 1);
}

TEST(TimerButton, ADurationShorterThanTheTickLastsOneTick) {
    timer_button button(1000, 500);
    button.set_prefix("wait ");
    button.set_text("go");
    QSignalSpy complete(&button, &timer_button::complete);
    button.click();
    // 500 ms is less than one 1000 ms tick, yet the count starts at 1 and not 0. The prefix shows
    // only while counting.
    EXPECT_EQ(button.text(), "wait 1s");
    EXPECT_TRUE(VLTest::wait_until([&] { return complete.count() == 1; }, 5000));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), "go");
}

TEST(TimerButton, WithoutAnIntervalItComesBackAfterTheDuration) {
    for (int duration : {0, 300}) {
        timer_button button(0, duration);
        button.set_text("go");
        QSignalSpy complete(&button, &timer_button::complete);
        QElapsedTimer clock;
        clock.start();
        button.click();
        // Even with a duration of 0 the button is still counting when click returns, so completion
        // comes later and not inside the click.
        EXPECT_EQ(button.text(), "0s");
        EXPECT_TRUE(VLTest::wait_until([&] { return complete.count() == 1; }, 5000)) << duration;
        // A coarse timer may fire a little early.
        EXPECT_GE(clock.elapsed(), duration * 9 / 10);
        EXPECT_TRUE(button.isEnabled());
        EXPECT_EQ(button.text(), "go");
    }
}

TEST(ElidedLabel, ElidesTheLastLineThatFits) {
    const QString text = "one two three four five six seven eight nine ten eleven twelve";
    elided_label label(text);
    const QFontMetrics metrics(label.font());
    label.resize(metrics.horizontalAdvance("one two three f"), 2 * metrics.lineSpacing());

    const QStringList single = label.visible_lines();
    // Two line heights fit, but without word wrap there is one line, cut at its end with the
    // ellipsis U+2026.
    ASSERT_EQ(single.size(), 1);
    EXPECT_TRUE(single[0].endsWith(QChar(0x2026))) << qPrintable(single[0]);

    label.set_word_wrap(true);
    const QStringList lines = label.visible_lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(text.startsWith(lines[0])) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << qPrintable(lines[1]);

    label.set_elide_mode(Qt::ElideMiddle);
    label.set_word_wrap(false);
    label.resize(metrics.horizontalAdvance("one two three four twelve"), label.height());
    // value(0) gives an empty string when there is no line, so the checks below fail instead of
    // reading out of range.
    const QString middle = label.visible_lines().value(0);
    EXPECT_TRUE(middle.startsWith("one")) << qPrintable(middle);
    EXPECT_TRUE(middle.endsWith("twelve")) << qPrintable(middle);
}

}  // namespace
