/*
 * Stacks the meeting window and a red connection banner in one grid cell and ties them to the
 * services' signals. The constructor makes the layout, lets init fill it and then subscribes to
 * the meeting service. Losing the board session raises the banner and regaining it hides the
 * banner, while invitations and removals are passed to native_layer, which switches or leaves the
 * board. The service signals arrive queued, so the handlers run from the event loop and not inside
 * the emitting call.
 */
#include "widget/mediaboardwidget.h"

#include "app/app_identity.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "util/logger.h"
#include "widget/glcanvaswrapper.h"
#include "widget/meetwindow.h"
#include "widget/native_layer.h"
#include "widget/styled_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

namespace mardusk::velorin::widget {

namespace {
constexpr int kBannerPointSize = 12;
}

mediaboardwidget::mediaboardwidget(QWidget* parent, service::whiteboardsvc* board,
                                   util::ms_clock clock)
    : QWidget(parent),
      m_logger(util::logger::make("mediaboardwidget")),
      m_wrapper(new glcanvaswrapper(nullptr, board, std::move(clock))) {
    // The layout has to exist before init runs, since init fetches it back through layout() and
    // casts it to a grid.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    init();
    auto* meeting = service::meetingsvc::instance();
    connect(meeting, &service::meetingsvc::on_invited, this, &mediaboardwidget::handle_invite_msg,
            Qt::QueuedConnection);
    connect(meeting, &service::meetingsvc::on_kickedout, this, &mediaboardwidget::handle_kickedout,
            Qt::QueuedConnection);
}

void mediaboardwidget::init() {
    auto* layout = static_cast<QGridLayout*>(this->layout());
    m_banner = new QLabel;
    m_banner->setStyleSheet("QLabel{background-color: red; color: white;}");
    QFont font = m_banner->font();
    font.setPointSize(kBannerPointSize);
    m_banner->setFont(font);
    layout->addWidget(m_banner, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    m_banner->hide();
    // The meeting window lays the canvas wrapper out among its bars; it is stacked over the
    // banner until a lost connection raises the banner.
    m_meetWindow = new MeetWindow(m_wrapper, nullptr);
    m_meetWindow->setObjectName(QStringLiteral("MeetWindow"));
    // The selector names the object, so the white background stays on the meeting window and does
    // not spread to the widgets inside it.
    m_meetWindow->setStyleSheet(QStringLiteral(
        "QWidget#MeetWindow{border-color:rgba(255,0,0,0);border-style:solid;border-width:0px;"
        "background-color:rgb(255,255,255);}"));
    layout->addWidget(m_meetWindow, 0, 0);

    auto* board = service::mediaboardsvc::instance();
    connect(
        board, &service::mediaboardsvc::on_session_aborted, this,
        [this] {
            m_banner->setText(kReconnectingText);
            m_banner->show();
            m_banner->raise();
        },
        Qt::QueuedConnection);
    connect(
        board, &service::mediaboardsvc::on_session_reconnected, this, [this] { m_banner->hide(); },
        Qt::QueuedConnection);
}

void mediaboardwidget::handle_invite_msg(QString, QString superid, QString hostid) {
    native_layer::instance()->switch_mediaboard(superid, hostid);
}

void mediaboardwidget::handle_kickedout(const QString& userid) {
    const auto self = service::mediaboardsvc::instance()->self_user();
    // The signal names whoever was removed, so other participants' removals end here, as does one
    // that comes while no local user is known.
    if (!self || self->account_id() != userid) return;
    m_logger->debug("the local user was removed from the meeting");
    // The message box blocks until it is dismissed, so the board is left after the user has read
    // the notice.
    QMessageBox::information(nullptr, QString(app::kAppTitle),
                             QStringLiteral("您已经被强制下线！"));
    native_layer::instance()->leave_mediaboard();
}

void mediaboardwidget::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
