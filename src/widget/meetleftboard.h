#pragma once

#include <QWidget>

namespace mardusk::velorin::service {
class meetingsvc;
}

namespace mardusk::velorin::widget {

class CommandBar;
class ParticipantBar;

// The 60-pixel column at the meeting window's left edge: the video, microphone and loudspeaker
// buttons over the participant tiles.
class MeetLeftBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximumWidth = 60;
    static constexpr int kCommandBarHeight = 150;
    static constexpr int kParticipantMinimumHeight = 300;

    explicit MeetLeftBoard(QWidget* parent, service::meetingsvc* meeting = nullptr);
    ~MeetLeftBoard() override;

    CommandBar* command_bar() const { return m_commands; }
    ParticipantBar* participant_bar() const { return m_participants; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommandBar* m_commands;
    ParticipantBar* m_participants;
};

}  // namespace mardusk::velorin::widget
