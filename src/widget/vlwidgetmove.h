#pragma once

#include <QWidget>

// A widget the user drags by any area that does not take the mouse itself.
class VLWidgetMove : public QWidget {
    Q_OBJECT
public:
    explicit VLWidgetMove(QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_last_x = 0;
    int m_last_y = 0;
};
