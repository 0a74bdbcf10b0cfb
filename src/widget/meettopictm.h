#pragma once

#include "util/clock.h"

#include <QTimer>
#include <QWidget>

class QLabel;

namespace mardusk::velorin::widget {

// A strip with the logo, the meeting's subject and a clock of the time since the meeting mode
// opened.
class MeetTopicTm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;
    static constexpr int kSubjectWidth = 400;

    explicit MeetTopicTm(util::ms_clock clock = util::system_ms);

    // Starts the clock; the time shows only when asked to.
    void start_clock(bool show_time);

    QLabel* subject_label() const { return m_subject; }
    QLabel* time_label() const { return m_time; }

public slots:
    void onTimeOut();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show_subject(const QString& subject);

    util::ms_clock m_clock;
    QLabel* m_logo;
    QLabel* m_subject;
    QLabel* m_time;
    QTimer m_timer;
    QString m_shownSubject;
};

}  // namespace mardusk::velorin::widget
