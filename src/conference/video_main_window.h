#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <memory>

class QTimer;

namespace velorin::conference {

class conference_renderer;
class conference_service;

// The conference's own window: the grid of participant videos, redrawn 25 times a second
// while shown; a click makes the video under it the main one.
class VideoMainWindow : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    static constexpr int kFrameIntervalMs = 40;

    // Without a service, the board service's conference.
    explicit VideoMainWindow(conference_service* conference = nullptr);

    QTimer* frame_timer() const { return m_frameTimer; }

public slots:
    void timer_timeout();

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::shared_ptr<conference_renderer> m_renderer;
    QTimer* m_frameTimer;
};

}  // namespace velorin::conference
