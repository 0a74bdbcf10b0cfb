/*
 * Letterboxes the drawing canvas inside a plain widget. A size report from the board replaces the
 * stored ratio, a resize of the wrapper keeps it, and both then run the same geometry calculation.
 * The report comes over a queued connection, so the canvas changes after the signal has returned.
 */
#include "widget/glcanvaswrapper.h"

#include "widget/glcanvas.h"
#include "widget/styled_widget.h"

namespace mardusk::velorin::widget {

namespace {
constexpr char kMainScreen[] = "PRIMARY";
}

glcanvaswrapper::glcanvaswrapper(QWidget* parent, service::whiteboardsvc* board,
                                 util::ms_clock clock)
    : QWidget(parent), m_canvas(new glcanvas(kMainScreen, this, board, std::move(clock))) {
    // Placed by hand rather than by a layout: a layout would round the centring differently and
    // make the canvas's size the window's minimum.
    connect(
        board, &service::whiteboardsvc::size_changed, this,
        [this](int width, int height) {
            // A zero width would divide by zero and a zero height would flatten the canvas, so the
            // last usable ratio stays.
            if (width <= 0 || height <= 0) return;
            m_ratio = static_cast<double>(height) / width;
            fit_canvas();
        },
        Qt::QueuedConnection);
}

QOpenGLWidget* glcanvaswrapper::canvas() const {
    return m_canvas;
}

void glcanvaswrapper::fit_canvas() {
    const int wrapperWidth = width();
    const int wrapperHeight = height();
    int canvasWidth = wrapperWidth;
    int canvasHeight = static_cast<int>(wrapperWidth * m_ratio);
    // Too tall at full width, so the height decides: at ratio 0.625 a 1000 x 500 wrapper would
    // need 625 rows, and the canvas becomes 800 x 500 at x = 100.
    if (wrapperWidth * m_ratio > wrapperHeight) {
        canvasWidth = static_cast<int>(wrapperHeight / m_ratio);
        canvasHeight = wrapperHeight;
    }
    m_canvas->setGeometry(wrapperWidth / 2 - canvasWidth / 2, wrapperHeight / 2 - canvasHeight / 2,
                          canvasWidth, canvasHeight);
}

void glcanvaswrapper::resizeEvent(QResizeEvent* event) {
    fit_canvas();
    QWidget::resizeEvent(event);
}

void glcanvaswrapper::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
