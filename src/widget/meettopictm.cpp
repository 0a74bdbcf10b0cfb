/*
 * Shows a meeting's subject and running length in a frameless window of its own. start_clock
 * resets the time text and starts a one-second timer; each tick then asks the media service for
 * the current room's opening time and the subject, and updates the two labels. No seconds are
 * added up here, so a late tick does not make the clock drift.
 */
#include "widget/meettopictm.h"

#include "model/room.h"
#include "service/mediaboardsvc.h"
#include "util/readable_text.h"
#include "widget/styled_widget.h"

#include <QHBoxLayout>
#include <QLabel>

namespace mardusk::velorin::widget {

namespace {

constexpr int kMinimumWidth = 260;
constexpr int kMinimumHeight = 30;
constexpr int kSubjectPointSize = 12;
constexpr int kTimePointSize = 14;

QFont sized_font(const QFont& base, int points) {
    QFont font(base);
    font.setPointSize(points);
    return font;
}

}  // namespace

// The null parent makes this a top-level window that no Qt parent deletes. The source of the
// present time is passed in and read at each tick.
MeetTopicTm::MeetTopicTm(util::ms_clock clock)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_clock(std::move(clock)),
      m_logo(new QLabel(this)),
      m_subject(new QLabel(this)),
      m_time(new QLabel(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    m_timer.setInterval(kTickMs);
    m_logo->setStyleSheet(
        QStringLiteral("min-width:16px;max-width:16px;min-height:16px;max-height:16px;"));
    m_logo->setPixmap(QPixmap(QStringLiteral(":/assets/logo.png")));
    m_subject->setStyleSheet(QStringLiteral("border:none;"));
    m_subject->setFont(sized_font(m_subject->font(), kSubjectPointSize));
    QPalette palette = m_subject->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_subject->setPalette(palette);
    m_time->setStyleSheet(QStringLiteral("color:red;border:none;"));
    m_time->setFont(sized_font(m_time->font(), kTimePointSize));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_logo);
    layout->addWidget(m_subject);
    layout->addWidget(m_time);
    connect(&m_timer, &QTimer::timeout, this, &MeetTopicTm::onTimeOut);
}

// The subject is not written here: its label is filled by the first tick, one second after the
// start.
void MeetTopicTm::start_clock(bool show_time) {
    m_time->setVisible(show_time);
    m_time->setText(QStringLiteral("00:00:00"));
    m_timer.start();
}

void MeetTopicTm::onTimeOut() {
    auto* media = service::mediaboardsvc::instance();
    // Counted from the opening instant itself, so a meeting over midnight or longer than a day
    // shows its true length in any time zone.
    const QString elapsed = util::elapsed_text(media->current_room()->open_time(), m_clock());
    show_subject(media->subject());
    m_time->setText(elapsed);
}

// m_shownSubject starts empty, so an empty subject equals it on the very first tick. The check of
// the label's text lets that first call through, and the label gets at least its prefix; from then
// on equal subjects return early.
void MeetTopicTm::show_subject(const QString& subject) {
    // The subject is laid out again only when it changes, not on every tick of the clock.
    if (subject == m_shownSubject && !m_subject->text().isEmpty()) return;
    m_shownSubject = subject;
    const QString text =
        QStringLiteral("主题：%1").arg(util::readable_text(subject, "meeting subject"));
    m_subject->setText(m_subject->fontMetrics().elidedText(text, Qt::ElideRight, kSubjectWidth));
}

void MeetTopicTm::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
