#pragma once

#include <QWidget>

namespace mardusk::velorin::widget {

class CommandBar;

// The host's bar under the permission mode while someone else presents: the permission switch
// and the invitation at the left, the presenter's name in the middle, chat and minutes at the
// right.
class MeetPresenterInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit MeetPresenterInfo(QWidget* parent);

    CommandBar* switch_bar() const { return m_switch; }
    CommandBar* label_bar() const { return m_label; }
    CommandBar* panel_bar() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommandBar* m_label;
    CommandBar* m_switch;
    CommandBar* m_panel;
};

}  // namespace mardusk::velorin::widget
