/*
 * A click disables the button, shows the full duration in seconds and starts a repeating timer,
 * whose timeouts each take one step off m_remaining until none is left; then the normal text
 * returns, the button is enabled and complete() is emitted.
 */
#include "widget/timer_button.h"

#include <algorithm>

namespace mardusk::velorin::widget {

// m_duration is clamped against m_interval and m_remaining copies m_duration, so the three must
// stay declared in this order.
timer_button::timer_button(int interval_ms, int duration_ms, QWidget* parent)
    : QPushButton(parent),
      m_interval(std::max(interval_ms, 0)),
      m_duration(std::max(duration_ms, m_interval)),
      m_remaining(m_duration) {
    m_timer.setInterval(tick());
    connect(this, &QPushButton::clicked, this, &timer_button::start_timer);
    connect(&m_timer, &QTimer::timeout, this, &timer_button::refresh);
}

void timer_button::set_text(const QString& text) {
    m_normalText = text;
    setText(text);
}

void timer_button::set_prefix(const QString& prefix) {
    m_prefix = prefix;
}

void timer_button::set_interval(int interval_ms) {
    m_interval = std::max(interval_ms, 0);
    m_timer.setInterval(tick());
}

void timer_button::set_duration(int duration_ms) {
    m_duration = std::max(duration_ms, m_interval);
    m_remaining = m_duration;
    m_timer.setInterval(tick());
}

int timer_button::tick() const {
    return m_interval > 0 ? m_interval : m_duration;
}

void timer_button::start_timer() {
    setEnabled(false);
    show_seconds(m_duration);
    m_timer.start();
}

void timer_button::refresh() {
    // With an interval of 1000 and a duration of 3000 the button shows 3, 2 and 1, and the third
    // timeout ends the count.
    m_remaining -= tick();
    if (m_remaining > 0) {
        show_seconds(m_remaining);
        return;
    }
    // Refilled here for the next click, as start_timer() does not do it.
    m_remaining = m_duration;
    m_timer.stop();
    setEnabled(true);
    setText(m_normalText);
    emit complete();
}

void timer_button::show_seconds(int ms) {
    setText(tr("%1%2s").arg(m_prefix).arg(ms / 1000));
}

}  // namespace mardusk::velorin::widget
