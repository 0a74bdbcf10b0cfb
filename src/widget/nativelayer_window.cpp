#include "widget/nativelayer_window.h"

#include "app/app_identity.h"
#include "core/hub/participant_registry.h"
#include "model/room.h"
#include "service/ipc_service.h"
#include "service/mediaboardsvc.h"
#include "util/logger.h"
#include "util/readable_text.h"
#include "widget/glcanvaswrapper.h"
#include "widget/mediaboardwidget.h"
#include "widget/rootwidget.h"
#include "widget/styled_widget.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QOpenGLWidget>

namespace mardusk::velorin::widget {

namespace {
constexpr int kClockIntervalMs = 1000;
}

nativelayer_window::nativelayer_window(service::whiteboardsvc* board, util::ms_clock clock,
                                       util::speaker_switch& speaker)
    : m_logger(util::logger::make("nativelayer_window")),
      m_titleText(app::kAppTitle),
      m_clock(std::move(clock)),
      m_speaker(speaker) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(app::kAppTitle);

    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    m_boardWidget = new mediaboardwidget(nullptr, board, m_clock);
    grid->addWidget(m_boardWidget, 0, 0);
    m_overlay = new QWidget;
    m_overlay->setStyleSheet("background-color: rgba(0, 0, 0, 150)");
    m_overlay->hide();
    grid->addWidget(m_overlay, 0, 0);
    setCentralWidget(central);

    auto* service = service::mediaboardsvc::instance();
    connect(service, &service::mediaboardsvc::on_join_room, this,
            &nativelayer_window::on_join_room);
    connect(service, &service::mediaboardsvc::on_meeting_mode_ready, this,
            &nativelayer_window::start_clock);
    connect(m_boardWidget->canvas_wrapper()->canvas(), &QOpenGLWidget::frameSwapped, service,
            &service::mediaboardsvc::board_presented);
    m_clockTimer.setInterval(kClockIntervalMs);
    connect(&m_clockTimer, &QTimer::timeout, this, &nativelayer_window::update_title);
    setAcceptDrops(true);
}

nativelayer_window::~nativelayer_window() = default;

void nativelayer_window::on_join_room() {
    auto* service = service::mediaboardsvc::instance();
    // The title is set again on every tick of the clock: the subject is cut once, as it arrives.
    m_titleText += " - " + util::readable_text(service->subject(), "meeting subject");
    connect(
        service, &service::mediaboardsvc::subject_changed, this,
        [this](const QString& subject) {
            m_titleText = util::readable_text(subject, "meeting subject");
        },
        Qt::QueuedConnection);
}

void nativelayer_window::start_clock() {
    // The title shows the time at once rather than a second later.
    update_title();
    m_clockTimer.start();
}

void nativelayer_window::update_title() {
    const qint64 opened = service::mediaboardsvc::instance()->current_room()->open_time();
    setWindowTitle(tr("%1 [%2]").arg(m_titleText, util::elapsed_text(opened, m_clock())));
}

void nativelayer_window::closeEvent(QCloseEvent* event) {
    // What waited for the window to show settles first: an entry begun then is left below.
    rootwidget::instance()->clear(this);
    if (m_notify) {
        VLCore::ParticipantRegistry::instance().setListener({});
        auto* service = service::mediaboardsvc::instance();
        const QString topic = service->topic_id();
        service->close();
        service::ipc_service::instance()->raise_leave_mediaboard(topic);
    }
    // Muted for this board only: the desktop's sound comes back with the leave, without waiting
    // for the sound server.
    m_speaker.give_back();
    event->accept();
}

void nativelayer_window::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
