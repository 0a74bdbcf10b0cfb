/*
 * Draws text cut to the widget's current size. The setters only store a value and ask for a
 * repaint; each paint calls visible_lines afresh, so a new text, mode, font or size needs no
 * cached lines to be reset.
 */
#include "widget/elided_label.h"

#include "util/readable_text.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

namespace mardusk::velorin::widget {

namespace {

// A one-line label shows every line break of its text as a blank.
QString on_one_line(const QString& text) {
    // The pair comes first in the pattern, so a CR LF becomes one blank and not two.
    static const QRegularExpression lineBreak("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]");
    return QString(text).replace(lineBreak, " ");
}

}  // namespace

elided_label::elided_label(const QString& text, QWidget* parent)
    : QFrame(parent), m_text(util::readable_text(text, "label text")) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void elided_label::set_text(const QString& text) {
    m_text = util::readable_text(text, "label text");
    update();
}

void elided_label::set_word_wrap(bool on) {
    m_wordWrap = on;
    update();
}

void elided_label::set_elide_mode(Qt::TextElideMode mode) {
    m_elideMode = mode;
    update();
}

QStringList elided_label::visible_lines() const {
    const QFontMetrics metrics = fontMetrics();
    if (!m_wordWrap) return {metrics.elidedText(on_one_line(m_text), m_elideMode, width())};
    const int lineSpacing = metrics.lineSpacing();
    QStringList lines;
    QTextLayout layout(m_text, font());
    layout.beginLayout();
    int y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        // True when no further line would fit below this one, which then takes all the remaining
        // text, elided. With height 50 and spacing 20, line one passes (50 against 40) and line
        // two is the last (50 against 60).
        if (height() < y + 2 * lineSpacing) {
            lines << metrics.elidedText(m_text.mid(line.textStart()), m_elideMode, width());
            break;
        }
        lines << m_text.mid(line.textStart(), line.textLength());
        y += lineSpacing;
    }
    layout.endLayout();
    return lines;
}

void elided_label::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QStringList lines = visible_lines();
    if (!m_wordWrap) {
        painter.drawText(QRect(0, 0, width(), height()), Qt::AlignVCenter, lines.value(0));
        return;
    }
    const int lineSpacing = painter.fontMetrics().lineSpacing();
    // Drawing at a point places the baseline there, so the ascent brings the first line's top to
    // 0.
    const int ascent = painter.fontMetrics().ascent();
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(0, i * lineSpacing + ascent), lines[i]);
}

}  // namespace mardusk::velorin::widget
