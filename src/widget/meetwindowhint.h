#pragma once

#include <QWidget>

namespace mardusk::velorin::widget {

class CommandBar;
class MeetTopicTm;

// A grey strip with a command bar at each end and the topic strip between them.
class MeetWindowHint : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    explicit MeetWindowHint(QWidget* parent);

    CommandBar* right_bar() const { return m_right; }
    MeetTopicTm* topic_strip() const { return m_topic; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommandBar* m_left;
    CommandBar* m_right;
    MeetTopicTm* m_topic;
};

}  // namespace mardusk::velorin::widget
