#pragma once

#include <QWidget>

namespace mardusk::velorin::widget {

class CommandBar;

// The strip over the board that names the file open in single view.
class MeetFileTitle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    explicit MeetFileTitle(QWidget* parent);

    CommandBar* command_bar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommandBar* m_bar;
};

}  // namespace mardusk::velorin::widget
