#pragma once

#include "service/whiteboardsvc.h"
#include "util/clock.h"

#include <QElapsedTimer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>

class QTimer;
class QTouchEvent;

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::widget {

class frame_request;

// The OpenGL widget on which the engine draws a board screen. It repaints when the engine asks
// for a frame (at most one frame each kFrameIntervalMs), and sleeps while nothing changes; it
// turns mouse, pen, touch and Ctrl+wheel input into the engine's input samples (positions as
// fractions of the canvas), refuses drawing input in permission mode unless the local user
// presents, and puts dropped files and cloud items on the board.
class glcanvas : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    // Frames come at most this often, however often the engine asks.
    static constexpr int kFrameIntervalMs = 16;

    explicit glcanvas(const QString& view_name, QWidget* parent = nullptr,
                      service::whiteboardsvc* board = service::whiteboardsvc::instance(),
                      util::ms_clock clock = util::system_ms);
    ~glcanvas() override;

    // Saves the frame buffer as a JPEG; false when it cannot be written.
    bool export_card(const QString& path);

signals:
    void on_input_begin();

public slots:
    // Repaints when the engine's screen wants a frame.
    void refresh();
    void permmode_changed(bool enabled);
    void userrole_changed(QString userid, int role);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The next frame check, at once or when kFrameIntervalMs passed since the last frame.
    void schedule_frame();
    void send(int source, int phase, int pointId, const QPointF& position, float pressure,
              double wheelFactor = 0);
    // Runs the mouse event's step after those of earlier events: a step whose side effects (the
    // menus a press closes) deliver the next events first still reaches the engine first.
    void in_order(std::function<void()> step);
    void touch(QTouchEvent* event);
    void send_touch_points(QTouchEvent* event, int phase);
    bool local_user_presents() const;
    void drop_local_file(QDropEvent* event, const QString& path);
    void drop_cloud_item(QDropEvent* event);
    float device_pixel_ratio() const;

    std::string m_viewName;
    service::whiteboardsvc* m_board;
    service::board_engine* m_engine;
    util::ms_clock m_clock;
    bool m_inputAllowed = true;
    bool m_pressed = false;
    bool m_penDown = false;
    // The pressed button's source and where the stroke last was, in canvas pixels.
    int m_pressSource = 0;
    QPointF m_lastMousePos;
    std::deque<std::function<void()>> m_pendingInput;
    bool m_deliveringInput = false;
    bool m_screenCreated = false;
    bool m_framePainted = false;
    QTimer* m_frameTimer;
    QElapsedTimer m_sinceFrame;
    std::shared_ptr<frame_request> m_frameRequest;
    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::widget
