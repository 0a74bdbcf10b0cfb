#pragma once

#include <QWidget>

namespace mardusk::velorin::widget {

class CommandBar;

// The 44-pixel strip at the top of the meeting window: a left, a middle and a right group of
// command buttons, which the window fills.
class MeetToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit MeetToolBar(QWidget* parent);

    CommandBar* left_bar() const { return m_left; }
    CommandBar* middle_bar() const { return m_middle; }
    CommandBar* right_bar() const { return m_right; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommandBar* m_left;
    CommandBar* m_middle;
    CommandBar* m_right;
};

}  // namespace mardusk::velorin::widget
