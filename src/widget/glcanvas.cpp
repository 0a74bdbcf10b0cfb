#include "widget/glcanvas.h"

#include "model/room.h"
#include "model/user.h"
#include "service/board_engine.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "util/file_kind.h"
#include "util/logger.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <utility>

namespace mardusk::velorin::widget {

namespace {

// Input sources and phases of the engine's input samples.
enum input_source : int {
    source_pen = 1,
    source_touch = 2,
    source_mouse = 4,
    source_right_mouse = 8,
    source_ctrl = 16,
    source_zoom_wheel = 48,
};
enum input_phase : int {
    phase_press = 0,
    phase_move = 1,
    phase_release = 2,
    phase_cancel = 3,
    phase_hover = 9,
    phase_wheel = 10,
    // Not sent: each touch point's own state gives its phase.
    phase_of_each_point = -1,
};

// A mouse has no pressure of its own.
constexpr float kMousePressure = 0.5f;
// Touch screens that report no real pressure give values above 1.
constexpr float kMaxTouchPressure = 1.0f;
// A dropped local file first shows in a box of this many canvas pixels.
constexpr float kDroppedFileWidth = 500;
constexpr float kDroppedFileHeight = 350;
// A cloud item without a size of its own.
constexpr int kDefaultItemWidth = 800;
constexpr int kDefaultItemHeight = 600;
// A dropped item takes at most this share of the canvas's longer side, and its shorter side at
// least this many pixels.
constexpr double kItemShareDivisor = 1.5;
constexpr int kMinItemSide = 100;
// Wheel steps: 240 pixels halve the zoom; an angle step of 120 (one notch) multiplies it by
// 2^(1/4).
constexpr double kPixelsPerHalving = 240;
constexpr double kAngleUnitsPerDegree = 0.125;
constexpr double kDegreesPerDoubling = 60;

int mouse_source(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    const int source = button == Qt::RightButton ? source_right_mouse : source_mouse;
    return modifiers & Qt::ControlModifier ? source + source_ctrl : source;
}

}  // namespace

// The engine's render requests, from any thread, handed to the canvas on the GUI thread: one
// queued call at a time however many requests come meanwhile, and none once the canvas is gone
// (a render context the canvas no longer uses may still ask).
class frame_request {
public:
    frame_request(QObject* canvas, std::function<void()> schedule)
        : m_canvas(canvas), m_schedule(std::move(schedule)) {}

    void post() {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_canvas || std::exchange(m_posted, true)) return;
        // Delivered only while the canvas lives, which holds this request.
        QMetaObject::invokeMethod(
            m_canvas,
            [this] {
                {
                    std::lock_guard<std::mutex> taken(m_lock);
                    m_posted = false;
                }
                m_schedule();
            },
            Qt::QueuedConnection);
    }

    void detach() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_canvas = nullptr;
    }

private:
    std::mutex m_lock;
    QObject* m_canvas;
    bool m_posted = false;
    const std::function<void()> m_schedule;
};

glcanvas::glcanvas(const QString& view_name, QWidget* parent, service::whiteboardsvc* board,
                   util::ms_clock clock)
    : QOpenGLWidget(parent),
      m_viewName(view_name.toStdString()),
      m_board(board),
      m_engine(board->engine()),
      m_clock(std::move(clock)),
      m_frameTimer(new QTimer(this)),
      m_frameRequest(std::make_shared<frame_request>(this, [this] { schedule_frame(); })),
      m_logger(util::logger::make("glCanvas")) {
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_TabletTracking);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QSurfaceFormat surface = format();
    // The board's shaders are written for OpenGL ES.
    surface.setRenderableType(QSurfaceFormat::OpenGLES);
    surface.setSamples(8);
    surface.setAlphaBufferSize(0);
    surface.setVersion(2, 0);
    setFormat(surface);
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setAcceptDrops(true);

    m_frameTimer->setSingleShot(true);
    // A coarse timer may fire early: frames would come closer than the interval.
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    connect(m_frameTimer, &QTimer::timeout, this, &glcanvas::refresh);
    auto* meeting = service::meetingsvc::instance();
    connect(meeting, &service::meetingsvc::on_permission_mode, this, &glcanvas::permmode_changed);
    connect(meeting, &service::meetingsvc::on_user_role_changed, this, &glcanvas::userrole_changed);
}

glcanvas::~glcanvas() {
    m_frameRequest->detach();
    delete m_frameTimer;
    // A canvas never shown made no screen; releasing would take another canvas's renderer.
    if (!m_screenCreated) return;
    // The engine deletes its GL objects in the canvas's context.
    makeCurrent();
    m_engine->releaseScreen(m_viewName);
    m_engine->releaseRenderer();
    doneCurrent();
}

float glcanvas::device_pixel_ratio() const {
    return static_cast<float>(QApplication::desktop()->devicePixelRatioF());
}

void glcanvas::initializeGL() {
    initializeOpenGLFunctions();
    const float ratio = device_pixel_ratio();
    m_board->init_renderer();
    m_board->create_screen(0, QString::fromStdString(m_viewName), static_cast<int>(width() * ratio),
                           static_cast<int>(height() * ratio));
    m_screenCreated = true;
    m_engine->setRenderCallback([request = m_frameRequest] { request->post(); });
}

void glcanvas::resizeGL(int w, int h) {
    const float ratio = device_pixel_ratio();
    m_engine->resize(m_viewName, static_cast<int>(w * ratio), static_cast<int>(h * ratio));
}

void glcanvas::paintGL() {
    m_engine->render(m_viewName);
    m_sinceFrame.start();
    // The start-up's last step, which the log's time stamps measure: a frame on the screen, not
    // one drawn while the window is still hidden.
    if (window()->isVisible() && !std::exchange(m_framePainted, true))
        m_logger->info("first board frame");
    // The engine draws a few frames more after a change, then wants none until the next.
    if (m_engine->needsRefresh(m_viewName)) schedule_frame();
}

void glcanvas::refresh() {
    if (m_engine->needsRefresh(m_viewName)) update();
}

void glcanvas::schedule_frame() {
    if (!isVisible() || m_frameTimer->isActive()) return;
    const qint64 since = m_sinceFrame.isValid() ? m_sinceFrame.elapsed() : kFrameIntervalMs;
    m_frameTimer->start(static_cast<int>(std::max<qint64>(0, kFrameIntervalMs - since)));
}

void glcanvas::showEvent(QShowEvent* event) {
    schedule_frame();
    QOpenGLWidget::showEvent(event);
}

void glcanvas::hideEvent(QHideEvent* event) {
    m_frameTimer->stop();
    QOpenGLWidget::hideEvent(event);
}

bool glcanvas::local_user_presents() const {
    const auto self = service::mediaboardsvc::instance()->self_user();
    return self && self->is_presenter();
}

void glcanvas::permmode_changed(bool enabled) {
    m_inputAllowed = !enabled || local_user_presents();
}

void glcanvas::userrole_changed(QString, int) {
    if (service::mediaboardsvc::instance()->current_room()->permission_mode())
        m_inputAllowed = local_user_presents();
}

void glcanvas::send(int source, int phase, int pointId, const QPointF& position, float pressure,
                    double wheelFactor) {
    // The engine's times are the low 32 bits of the epoch milliseconds.
    const int time = static_cast<int>(static_cast<quint32>(m_clock()));
    m_engine->handleInput(m_viewName, source, phase, pointId,
                          static_cast<float>(position.x() / width()),
                          static_cast<float>(position.y() / height()), pressure, time, wheelFactor);
}

bool glcanvas::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            if (isEnabled()) touch(static_cast<QTouchEvent*>(event));
            event->accept();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Touch reaches the engine as touch only.
            if (static_cast<QMouseEvent*>(event)->source() == Qt::MouseEventSynthesizedBySystem) {
                event->accept();
                return true;
            }
            break;
        default:
            break;
    }
    return QOpenGLWidget::event(event);
}

void glcanvas::mousePressEvent(QMouseEvent* event) {
    const int source = mouse_source(event->button(), event->modifiers());
    const QPointF at = event->localPos();
    in_order([this, source, at] {
        if (!(m_inputAllowed || m_pressed) || m_penDown) return;
        // A press whose release never came ends where it last was: two clicks stay two dots.
        if (m_pressed) send(m_pressSource, phase_release, 0, m_lastMousePos, kMousePressure);
        emit on_input_begin();
        m_pressed = true;
        m_pressSource = source;
        m_lastMousePos = at;
        send(source, phase_press, 0, at, kMousePressure);
    });
}

void glcanvas::mouseMoveEvent(QMouseEvent* event) {
    const int source = mouse_source(Qt::LeftButton, event->modifiers());
    const QPointF at = event->localPos();
    const bool held = event->buttons() & (Qt::LeftButton | Qt::RightButton);
    in_order([this, source, at, held] {
        if (m_penDown) return;
        if (m_pressed && !held) {
            // The button is up: its release ends the stroke where it was let go, not here.
            m_pressed = false;
            send(m_pressSource, phase_release, 0, m_lastMousePos, kMousePressure);
        }
        if (m_inputAllowed) {
            if (m_pressed) m_lastMousePos = at;
            send(source, m_pressed ? phase_move : phase_hover, 0, at, kMousePressure);
        } else if (m_pressed) {
            // Drawing was taken away mid-stroke: the stroke ends here.
            m_pressed = false;
            send(source, phase_release, 0, at, kMousePressure);
        }
    });
}

void glcanvas::mouseReleaseEvent(QMouseEvent* event) {
    const int source = mouse_source(event->button(), event->modifiers());
    const QPointF at = event->localPos();
    in_order([this, source, at] {
        if (m_penDown || !m_pressed) return;
        m_pressed = false;
        send(source, phase_release, 0, at, kMousePressure);
    });
}

void glcanvas::in_order(std::function<void()> step) {
    m_pendingInput.push_back(std::move(step));
    if (m_deliveringInput) return;
    m_deliveringInput = true;
    while (!m_pendingInput.empty()) {
        const std::function<void()> next = std::move(m_pendingInput.front());
        m_pendingInput.pop_front();
        next();
    }
    m_deliveringInput = false;
}

void glcanvas::send_touch_points(QTouchEvent* event, int phase) {
    for (const QTouchEvent::TouchPoint& point : event->touchPoints()) {
        const float pressure = point.pressure() <= kMaxTouchPressure
                                   ? static_cast<float>(point.pressure())
                                   : kMousePressure;
        int pointPhase = phase;
        if (phase == phase_of_each_point) {
            pointPhase = point.state() == Qt::TouchPointPressed    ? phase_press
                         : point.state() == Qt::TouchPointReleased ? phase_release
                                                                   : phase_move;
        }
        send(source_touch, pointPhase, point.id(), point.pos(), pressure);
    }
}

void glcanvas::touch(QTouchEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
            if (!m_inputAllowed && !m_pressed) return;
            emit on_input_begin();
            m_pressed = true;
            send_touch_points(event, phase_press);
            break;
        case QEvent::TouchUpdate:
            if (!m_inputAllowed) {
                if (!m_pressed) return;
                m_pressed = false;
            }
            send_touch_points(event, phase_of_each_point);
            break;
        case QEvent::TouchEnd:
            if (!m_pressed) return;
            m_pressed = false;
            send_touch_points(event, phase_release);
            break;
        case QEvent::TouchCancel:
            if (!m_pressed) return;
            m_pressed = false;
            send_touch_points(event, phase_cancel);
            break;
        default:
            break;
    }
}

void glcanvas::tabletEvent(QTabletEvent* event) {
    if (event->deviceType() != QTabletEvent::Stylus) return QOpenGLWidget::tabletEvent(event);
    event->accept();
    int phase;
    switch (event->type()) {
        case QEvent::TabletPress:
            m_penDown = true;
            phase = phase_press;
            break;
        case QEvent::TabletMove:
            phase = phase_move;
            break;
        case QEvent::TabletRelease:
            m_penDown = false;
            m_pressed = false;
            phase = phase_release;
            break;
        default:
            return;
    }
    send(source_pen, phase, static_cast<int>(static_cast<quint32>(event->uniqueId())),
         event->posF(), static_cast<float>(event->pressure()));
}

void glcanvas::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return event->ignore();
    double factor = 0;
    if (!event->pixelDelta().isNull())
        factor = std::pow(2.0, -event->pixelDelta().y() / kPixelsPerHalving);
    else if (!event->angleDelta().isNull())
        factor =
            std::pow(2.0, event->angleDelta().y() * kAngleUnitsPerDegree / kDegreesPerDoubling);
    send(source_zoom_wheel, phase_wheel, 0, event->position(), kMousePressure, factor);
    event->accept();
}

void glcanvas::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data->hasUrls()) {
        const QString url = data->urls().first().toString();
        m_logger->debug("url " + url + " is drag in");
        if (util::file_kind(url) != util::file_not_accepted) {
            m_logger->debug("url " + url + " is accepted");
            event->acceptProposedAction();
        } else {
            m_logger->debug("url " + url + " is not the file excepted");
            event->ignore();
        }
        return;
    }
    if (!data->data("resourceId").isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void glcanvas::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void glcanvas::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data->hasUrls()) {
        const QUrl url = data->urls().first();
        if (util::file_kind(url.toString()) == util::file_not_accepted || !url.isLocalFile())
            return event->ignore();
        return drop_local_file(event, url.toLocalFile());
    }
    if (data->data("resourceId").isEmpty()) return event->ignore();
    drop_cloud_item(event);
}

void glcanvas::drop_local_file(QDropEvent* event, const QString& path) {
    // Only a file is taken; reading, copying and hashing it happen away from the GUI thread.
    if (!QFileInfo(path).isFile()) {
        m_board->refuse_insert(QFileInfo::exists(path) ? service::insert_refusal::not_a_regular_file
                                                       : service::insert_refusal::unreadable,
                               path);
        return event->ignore();
    }
    const QString resourceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    qInfo().noquote() << "resourceId:" + resourceId;
    const QPointF at = event->posF();
    if (!m_board->insert_dropped_file(resourceId, QString(), path,
                                      static_cast<float>(at.x() / width()),
                                      static_cast<float>(at.y() / height()),
                                      kDroppedFileWidth / width(), kDroppedFileHeight / height()))
        return event->ignore();
    event->acceptProposedAction();
}

void glcanvas::drop_cloud_item(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    int itemWidth = data->data("width").toInt();
    int itemHeight = data->data("height").toInt();
    // The drag may come from any program: a negative side would place the item mirrored.
    if (itemWidth < 0 || itemHeight < 0) {
        m_logger->warn(QString("refused a cloud item of %1 x %2").arg(itemWidth).arg(itemHeight));
        return event->ignore();
    }
    if (itemWidth == 0) itemWidth = kDefaultItemWidth;
    if (itemHeight == 0) itemHeight = kDefaultItemHeight;
    const int longer = std::max(itemWidth, itemHeight);
    const int shorter = std::min(itemWidth, itemHeight);
    const double share = std::max(width(), height()) / kItemShareDivisor;
    double scale = 1;
    if (longer > share) scale = share / longer;
    if (shorter < kMinItemSide) scale = static_cast<double>(kMinItemSide) / shorter;
    const QPointF at = event->posF();
    m_engine->dropResource(
        data->data("resourceId").toStdString(), data->data("name").toStdString(),
        data->data("checkSum").toStdString(), static_cast<float>(at.x() / width()),
        static_cast<float>(at.y() / height()), static_cast<float>(itemWidth * scale / width()),
        static_cast<float>(itemHeight * scale / height()));
    event->acceptProposedAction();
}

bool glcanvas::export_card(const QString& path) {
    return grabFramebuffer().save(path, "JPG");
}

}  // namespace mardusk::velorin::widget
