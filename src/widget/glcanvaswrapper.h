#pragma once

#include "service/whiteboardsvc.h"
#include "util/clock.h"

#include <QWidget>

class QOpenGLWidget;

namespace mardusk::velorin::widget {

class glcanvas;

// Keeps the board's canvas at the board's aspect ratio, as large as fits and centred, with bars
// on two sides.
class glcanvaswrapper : public QWidget {
    Q_OBJECT
public:
    // Height over width of the default board (1280 x 800), until the board reports its size.
    static constexpr double kDefaultRatio = 0.625;

    explicit glcanvaswrapper(QWidget* parent = nullptr,
                             service::whiteboardsvc* board = service::whiteboardsvc::instance(),
                             util::ms_clock clock = util::system_ms);

    QOpenGLWidget* canvas() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fit_canvas();

    glcanvas* m_canvas;
    double m_ratio = kDefaultRatio;
};

}  // namespace mardusk::velorin::widget
