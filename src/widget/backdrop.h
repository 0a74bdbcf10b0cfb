#pragma once

#include <QFrame>

namespace mardusk::velorin::widget {

// The dimmed area behind a modal overlay: it takes every mouse event, so nothing behind it can
// be clicked, and reports presses so that the overlay may close.
class backdrop : public QFrame {
    Q_OBJECT
public:
    explicit backdrop(QWidget* parent = nullptr);

signals:
    void pressed();

protected:
    bool event(QEvent* event) override;
};

}  // namespace mardusk::velorin::widget
