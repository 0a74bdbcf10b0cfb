#pragma once

#include <QWidget>

namespace mardusk::velorin::widget {

class CommandBar;

// The small transparent page bar at the bottom right of the board: previous, the page counter,
// next and new page, held in one command bar that the meeting window fills.
class MeetNavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximumWidth = 300;
    static constexpr int kMaximumHeight = 60;
    // Room left between the bar's buttons and the board's right edge.
    static constexpr int kRightMargin = 35;

    explicit MeetNavigationBar(QWidget* parent);

    CommandBar* commandBar() const { return m_bar; }
    // The bar floats over the board: its page counter is written black on a light board and
    // white on a dark one (its buttons carry light discs of their own).
    void follow_board(const QColor& background);

signals:
    void on_quit_meeting();

public slots:
    void exit_meeting();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommandBar* m_bar;
};

}  // namespace mardusk::velorin::widget
