#pragma once

#include <QPushButton>
#include <QString>
#include <QTimer>

namespace mardusk::velorin::widget {

// A button that, once clicked, disables itself and counts the seconds down before it can be
// used again.
class timer_button : public QPushButton {
    Q_OBJECT
public:
    timer_button(int interval_ms, int duration_ms, QWidget* parent = nullptr);

    void set_text(const QString& text);
    void set_prefix(const QString& prefix);
    void set_interval(int interval_ms);
    void set_duration(int duration_ms);

signals:
    void complete();

public slots:
    void start_timer();
    void refresh();

private:
    // The countdown's step. Without an interval there is nothing to count between the start
    // and the end: one step spans the whole duration.
    int tick() const;
    void show_seconds(int ms);

    QTimer m_timer;
    int m_interval;
    int m_duration;
    int m_remaining;
    QString m_prefix;
    QString m_normalText;
};

}  // namespace mardusk::velorin::widget
