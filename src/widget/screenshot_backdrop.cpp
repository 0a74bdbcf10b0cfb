/*
 * Grabs one screen into a label when built, lays a dimming overlay over it and lets a mouse drag
 * pick the part to put on the board. Press, move and release feed m_pressPoint and m_selection; a
 * large enough release opens a modal confirmation, and accepting it cuts the picture out, saves it
 * as a PNG in the cache and hands the file to the board. On release m_selection turns from the
 * backdrop's own coordinates to global ones, which the later steps count on.
 */
#include "widget/screenshot_backdrop.h"

#include "util/app_paths.h"
#include "util/logger.h"
#include "widget/local_picture.h"
#include "widget/native_layer.h"
#include "widget/screenshot_confirm_dialog.h"
#include "widget/styled_widget.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopWidget>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>

namespace mardusk::velorin::widget {

screenshot_backdrop::screenshot_backdrop(QScreen* screen, const QRect& geometry, qreal pixelRatio,
                                         QWidget* parent, service::whiteboardsvc* board)
    : QMainWindow(parent),
      m_overlay(new QWidget),
      m_frozenLabel(new QLabel),
      m_screen(screen),
      m_geometry(geometry),
      m_pixelRatio(pixelRatio),
      m_board(board) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    installEventFilter(this);

    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    // Grabbed before the backdrop is shown, so its own dimming does not get into the picture.
    m_frozenLabel->setPixmap(
        m_screen->grabWindow(0, 0, 0, m_geometry.width(), m_geometry.height()));
    grid->addWidget(m_frozenLabel, 0, 0);
    m_overlay->setStyleSheet(QStringLiteral(
        "QWidget{background-color:transparent;}"
        "QWidget:hover{background-color:rgba(0,0,0,155);border:2px solid yellow;}"
        "QWidget[snapshotting=\"true\"]{background-color:rgba(0,0,0,155);border:none;}"));
    // Shares the label's grid cell; added later, it is stacked above the picture.
    grid->addWidget(m_overlay, 0, 0);
    setCentralWidget(central);
    resize(m_geometry.size());

    // Queued, so it runs from the event loop and not inside the emitter's call. Rejecting a
    // running confirmation lets its exec() return and the release handler finish, instead of
    // closing the backdrop under it.
    connect(
        native_layer::instance(), &native_layer::on_leave_mediaboard, this,
        [this] {
            if (m_confirmDialog)
                m_confirmDialog->done(QDialog::Rejected);
            else
                close();
        },
        Qt::QueuedConnection);
}

bool screenshot_backdrop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) emit end_screenshot();
    return true;
}

void screenshot_backdrop::mousePressEvent(QMouseEvent* event) {
    m_pressPoint = event->pos();
    m_overlay->setProperty("snapshotting", true);
    // The [snapshotting] rule is matched again when the widget is repolished; setting the property
    // alone would not change the look.
    m_overlay->style()->unpolish(m_overlay);
    m_overlay->style()->polish(m_overlay);
}

void screenshot_backdrop::mouseMoveEvent(QMouseEvent* event) {
    m_selection = QRect(m_pressPoint, event->pos()).normalized();
    // The selection shows the frozen screen undimmed.
    m_overlay->setMask(QRegion(rect()).subtracted(QRegion(m_selection)));
}

void screenshot_backdrop::mouseReleaseEvent(QMouseEvent* event) {
    m_selection = QRect(mapToGlobal(m_pressPoint), mapToGlobal(event->pos())).normalized();
    // Both corners count, so a plain click is 1 by 1 and is dropped, while a drag from (10,10) to
    // (12,12) is 3 by 3 and passes.
    if (!m_selection.isEmpty() && m_selection.width() > 2 && m_selection.height() > 2)
        confirm_selection();
    emit end_screenshot();
}

void screenshot_backdrop::confirm_selection() {
    m_confirmDialog = std::make_shared<screenshot_confirm_dialog>(this);
    const int x = m_selection.right() - m_confirmDialog->maximumWidth();
    int y = m_selection.bottom() + kDialogGap;
    // With the screen's bottom at 1079 the limit is 1044: a selection ending at 1041 gives 1046,
    // which becomes 1011, over the selection's lower edge.
    if (y >= QApplication::desktop()->screenGeometry(this).bottom() - kBottomMargin)
        y -= kBottomMargin;
    m_confirmDialog->move(x, y);
    if (m_confirmDialog->exec() == QDialog::Accepted) cut_and_insert();
}

void screenshot_backdrop::cut_and_insert() {
    const QPoint local = mapFromGlobal(m_selection.topLeft());
    // The pixmap is cut in device pixels: at a ratio of 1.5 a logical 101 is 151.5 and rounds to
    // 152.
    const auto device = [this](int logical) { return qRound(m_pixelRatio * logical); };
    const QPixmap picture = m_frozenLabel->pixmap(Qt::ReturnByValue)
                                .copy(device(local.x()), device(local.y()),
                                      device(m_selection.width()), device(m_selection.height()));
    const QString file =
        util::cache_dir() +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
        QStringLiteral(".png");
    if (!picture.save(file, "PNG")) {
        util::logger::make(QStringLiteral("MeetWindow"))
            ->info(QStringLiteral("screenshot not saved: ") + file);
        return;
    }
    insert_local_picture(m_board, file);
}

void screenshot_backdrop::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
