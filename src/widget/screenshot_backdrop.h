#pragma once

#include "service/whiteboardsvc.h"

#include <QMainWindow>
#include <QRect>

#include <memory>

class QLabel;
class QScreen;

namespace mardusk::velorin::widget {

class screenshot_confirm_dialog;

// One screen frozen under a dimming layer: the user drags a rectangle, confirms it, and the
// cut-out goes on the board as a picture. Any key but Escape is swallowed; Escape, a finished
// drag or leaving the board ends the capture.
class screenshot_backdrop : public QMainWindow {
    Q_OBJECT
public:
    // A confirmation bar that would reach this close to the screen's bottom goes above.
    static constexpr int kBottomMargin = 35;
    static constexpr int kDialogGap = 5;

    // The pixel ratio is the screen's own, fractions included: the frozen picture has that many
    // device pixels per pixel of the selection.
    screenshot_backdrop(QScreen* screen, const QRect& geometry, qreal pixelRatio,
                        QWidget* parent = nullptr,
                        service::whiteboardsvc* board = service::whiteboardsvc::instance());

    // The last drag's rectangle: in the backdrop while dragging, global once released.
    QRect selection() const { return m_selection; }
    QWidget* overlay() const { return m_overlay; }
    screenshot_confirm_dialog* confirm_dialog() const { return m_confirmDialog.get(); }

signals:
    void end_screenshot();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void confirm_selection();
    void cut_and_insert();

    QPoint m_pressPoint;
    QRect m_selection;
    QWidget* m_overlay;
    QLabel* m_frozenLabel;
    QScreen* m_screen;
    QRect m_geometry;
    qreal m_pixelRatio;
    std::shared_ptr<screenshot_confirm_dialog> m_confirmDialog;
    service::whiteboardsvc* m_board;
};

}  // namespace mardusk::velorin::widget
