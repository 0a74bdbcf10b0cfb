/*
 * Shows the sharing card over a backdrop that fills its parent's overlay. The constructor builds
 * the widgets, takes an opaque copy of the snapshot and then asks the meeting service for the link
 * and QR code, which on_exported fills in when the reply comes. A resize of the view places the
 * card, the card's layout resizes the snapshot label, and the event filter then fits the picture
 * to that label. Saving goes from the file dialog to save_snapshot_as, which writes the full-size
 * picture, not the fitted one.
 */
#include "view/SharingView.h"

#include "app/app_identity.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "service/whiteboardsvc.h"
#include "util/file_names.h"
#include "util/image_helpers.h"
#include "util/readable_text.h"
#include "widget/backdrop.h"
#include "widget/copy_notice.h"
#include "widget/overlay_exit.h"
#include "widget/panel_style.h"
#include "widget/styled_widget.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace mardusk::velorin::view {

using service::mediaboardsvc;

namespace {

constexpr int kAuthorPhotoSize = 30;
// Shares of the height that the header and the lines leave: of 550 pixels, about 440 go to the
// snapshot and 110 to the bottom row.
constexpr int kSnapshotStretch = 4;
constexpr int kBottomRowStretch = 1;
constexpr const char* kLineStyle =
    "QFrame { border-left: none; border-right: none; border-top: 1px solid rgb(190, 190, 190); "
    "border-bottom: none; background-color: transparent; padding: 0; }";

QFrame* horizontal_line(const char* name) {
    auto* line = new QFrame;
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setStyleSheet(kLineStyle);
    return line;
}

}  // namespace

// The child widgets start without a parent; build() hands them to layouts, which reparent them so
// that the view owns them. Without a board given, the shared whiteboard service supplies the page
// number.
SharingView::SharingView(const QPixmap& snapshot, QWidget* parent, service::whiteboardsvc* board)
    : QWidget(parent),
      m_board(board ? board : service::whiteboardsvc::instance()),
      m_save(new QPushButton("保存至本地")),
      m_link(new QLabel),
      m_copy(new QPushButton("复制")),
      m_qrCode(new QLabel),
      m_snapshot(new QLabel),
      m_content(new QWidget) {
    // Closing deletes the view, so nothing may hold a plain pointer to it past close(); the export
    // callback below holds a QPointer for that reason.
    setAttribute(Qt::WA_DeleteOnClose);
    new widget::escape_closes(this, [this] { close(); });
    build();
    QImage image = snapshot.toImage();
    // The format has no alpha channel, so the picture is opaque both on the card and in the saved
    // file.
    image.convertTo(QImage::Format_RGBX8888);
    m_picture = QPixmap::fromImage(image, Qt::ColorOnly);
    // Set at full size for now; the event filter replaces it with a fitted copy once the label is
    // resized.
    m_snapshot->setPixmap(m_picture);
    // A reply after the view closed finds nothing to fill.
    QPointer<SharingView> view(this);
    service::meetingsvc::instance()->export_meeting([view](const QJsonObject& reply) {
        if (view) view->on_exported(reply);
    });
}

void SharingView::build() {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* backdrop = new widget::backdrop;
    connect(backdrop, &widget::backdrop::pressed, this, &QWidget::close);
    // Only the backdrop is in the view's layout. The card gets its parent after it and therefore
    // stacks above it, and its place comes from resizeEvent alone.
    layout->addWidget(backdrop, 0, 0);

    m_content->setObjectName("content");
    // Centred over the backdrop by resizeEvent, at most its full size and never so large that
    // the backdrop around it (the way out) leaves the window.
    m_content->setParent(this);
    m_content->setStyleSheet(QString(widget::kWhiteCardStyleTemplate).arg(12));
    widget::add_drop_shadow(m_content);

    auto* contentGrid = new QGridLayout(m_content);
    contentGrid->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);

    auto* header = new QGridLayout;
    header->setContentsMargins(10, 10, 10, 10);
    // The title is rich text. Its subject is shortened before it is escaped, so that the cut
    // cannot fall inside an entity such as &amp;.
    auto* title = new QLabel;
    title->setObjectName("title");
    title->setMaximumWidth(400);
    title->setStyleSheet("border: none");
    // The subject is the users' text: it shows as typed, never as markup.
    title->setText(
        tr("<font size=4>%1</font>\n <font color='#C2C2C1' size=3>\n (来源： 维洛)\n "
           "</font>")
            .arg(util::readable_text(mediaboardsvc::instance()->subject(), "meeting subject")
                     .toHtmlEscaped()));
    header->addWidget(title, 0, 0, Qt::AlignCenter);
    auto* authorRow = new QHBoxLayout;
    auto* authorPhoto = new QLabel;
    authorPhoto->setStyleSheet("border: none");
    auto* authorName = new QLabel;
    authorName->setStyleSheet("QLabel { border: none; color: rgb(172, 172, 172); }");
    // A nickname comes from outside; with the label's default automatic format, one that looks
    // like HTML would be rendered as markup.
    authorName->setTextFormat(Qt::PlainText);
    // Without an author both labels stay empty, and without a photo just the name shows.
    if (const auto author = mediaboardsvc::instance()->author_user()) {
        if (!author->profile_photo().isNull())
            authorPhoto->setPixmap(
                QPixmap::fromImage(util::make_round_image(author->profile_photo())
                                       .scaled(kAuthorPhotoSize, kAuthorPhotoSize,
                                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        authorName->setText(util::readable_text(author->nickname(), "author's name"));
    }
    authorRow->addWidget(authorPhoto);
    authorRow->addSpacing(5);
    authorRow->addWidget(authorName);
    // Shares the title's cell, so the title stays centred on the whole header however wide the
    // author's name is.
    header->addLayout(authorRow, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(horizontal_line("header_line"));
    m_snapshot->setAlignment(Qt::AlignCenter);
    // With the policy Ignored the pixmap's size hint has no say in the layout. Otherwise a large
    // snapshot would push the card's rows apart, and each fitted pixmap set by the event filter
    // could start another round of layout.
    m_snapshot->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_snapshot->setStyleSheet("border: none");
    // The label's resize events go to eventFilter, which needs them to refit the picture.
    m_snapshot->installEventFilter(this);
    // The snapshot takes most of the height the card leaves; the bottom row keeps a share, so
    // that an empty QR code's place stays clear of the line above it.
    column->addWidget(m_snapshot, kSnapshotStretch);
    column->addWidget(horizontal_line("footer_line"));

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 10, 0, 10);
    bottom->addSpacing(30);
    m_save->setStyleSheet(widget::kGreyLinkButtonStyle);
    connect(m_save, &QPushButton::clicked, this, &SharingView::save_canvas_snapshot);
    bottom->addWidget(m_save);
    bottom->addSpacing(15);
    auto* vline = new QFrame;
    vline->setObjectName("bottom_vline_1");
    vline->setFrameShape(QFrame::VLine);
    vline->setFrameShadow(QFrame::Plain);
    vline->setLineWidth(1);
    vline->setStyleSheet(
        "QFrame { border-left: 1px solid rgb(190, 190, 190); border-right: none; "
        "border-top: none; border-bottom: none; background-color: transparent; "
        "padding: 0; }");
    bottom->addWidget(vline);
    bottom->addSpacing(15);
    auto* linkCaption = new QLabel("分享链接： ");
    linkCaption->setStyleSheet("QLabel { border: none; color: rgb(153, 153, 153); }");
    bottom->addWidget(linkCaption);
    m_link->setMaximumWidth(300);
    m_link->setStyleSheet("border: none; color: rgb(153, 153, 153);");
    // The width follows the link's text up to the maximum of 300 pixels, so the copy button sits
    // right behind a short link.
    m_link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_link->setTextFormat(Qt::PlainText);
    bottom->addWidget(m_link);
    bottom->addSpacing(5);
    m_copy->setStyleSheet(widget::kGreyLinkButtonStyle);
    // Copies the label's whole text, including what the width limit keeps out of sight.
    connect(m_copy, &QPushButton::clicked, this,
            [this] { widget::copy_with_notice(m_link->text(), m_copy, m_content); });
    bottom->addWidget(m_copy);
    // Pushes the row's widgets to the left, away from the corner where the QR code lies.
    bottom->addStretch();
    column->addLayout(bottom, kBottomRowStretch);
    contentGrid->addLayout(column, 0, 0);

    auto* qrColumn = new QVBoxLayout;
    qrColumn->setContentsMargins(10, 10, 10, 10);
    m_qrCode->setObjectName("qr_code");
    widget::style_qr_code(m_qrCode, kQrSize);
    qrColumn->addWidget(m_qrCode, 0, Qt::AlignCenter);
    qrColumn->addSpacing(3);
    auto* qrCaption = new QLabel("扫描二维码分享");
    qrCaption->setStyleSheet("border: none; color: rgb(153, 153, 153);");
    qrColumn->addWidget(qrCaption, 0, Qt::AlignCenter);
    // Lies in the same grid cell as the main column, so the QR code covers the card's bottom right
    // corner instead of taking width from the rows.
    contentGrid->addLayout(qrColumn, 0, 0, Qt::AlignRight | Qt::AlignBottom);
}

void SharingView::on_exported(const QJsonObject& reply) {
    // A reply whose state is missing or not a boolean counts as failed: the link and the QR code
    // stay empty.
    if (!reply.value("state").toBool(false)) return;
    const QJsonObject result = reply.value("result").toObject();
    m_link->setText(result.value("exportUrl").toString());
    const QString qrCodeUrl = result.value("qrCodeUrl").toString();
    // The link set above stays usable when the reply brings no QR code.
    if (qrCodeUrl.isEmpty()) return;
    widget::load_qr_code(m_qrCode, qrCodeUrl);
}

QString SharingView::default_file_name() const {
    // value(0) gives an empty string, not an out-of-range access, when the system names no
    // documents folder.
    return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0) +
           QDir::separator() +
           util::bounded_file_name(util::safe_file_name(mediaboardsvc::instance()->subject()),
                                   " - " + QString::number(m_board->current_page()) + ".jpg");
}

void SharingView::save_canvas_snapshot() {
    // The dialog's own overwrite question is off because it would check the name before ".jpg" is
    // added: for "page" it would miss an existing "page.jpg". save_snapshot_as asks about the
    // final name instead. A cancelled dialog returns an empty string.
    const QString chosen =
        QFileDialog::getSaveFileName(this, tr("分享..."), default_file_name(), QString(), nullptr,
                                     QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty()) save_snapshot_as(chosen);
}

void SharingView::save_snapshot_as(QString fileName) {
    // Any suffix counts, so "notes.v2" stays as it is. The picture's format is taken from the
    // suffix when saving, and one that Qt cannot write ends in the failure message below.
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += ".jpg";
    if (QFileInfo::exists(fileName)) {
        QMessageBox question(QMessageBox::Warning, QString(app::kAppTitle),
                             tr("目标文件已存在，是否替换?"), QMessageBox::Yes | QMessageBox::No);
        // Only a clear Yes goes on; dismissing the box leaves the existing file untouched.
        if (question.exec() != QMessageBox::Yes) return;
    }
    if (!m_picture.save(fileName)) {
        QMessageBox failure(QMessageBox::NoIcon, QString(app::kAppTitle), tr("导出页面失败."));
        failure.exec();
    }
}

void SharingView::paintEvent(QPaintEvent*) {
    // Qt does not draw a style sheet's background for a direct QWidget subclass by itself, so it
    // is painted here.
    widget::paint_styled_background(this);
}

void SharingView::resizeEvent(QResizeEvent* event) {
    // A card at its full 840 by 630 in a window of 1200 by 900 gets its top left corner at 180,
    // 135. Setting the geometry also runs the card's layout, which leads to the snapshot's refit.
    QRect card(QPoint(), widget::fitted_card_size(QSize(kCardWidth, kCardHeight), event->size()));
    card.moveCenter(rect().center());
    m_content->setGeometry(card);
    QWidget::resizeEvent(event);
}

bool SharingView::eventFilter(QObject* watched, QEvent* event) {
    // The snapshot keeps its proportions in whatever room the card's rows leave it.
    if (watched == m_snapshot && event->type() == QEvent::Resize && !m_picture.isNull()) {
        // Scaled from the untouched picture each time, so repeated resizing does not add up blur.
        // The target is in device pixels: at a ratio of 2, a label of 400 by 300 gets a picture
        // fitted into 800 by 600.
        QPixmap fitted = m_picture.scaled(m_snapshot->size() * devicePixelRatioF(),
                                          Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Marks the pixmap as high-resolution; without it, the label would draw it at twice the
        // size in that example.
        fitted.setDevicePixelRatio(devicePixelRatioF());
        m_snapshot->setPixmap(fitted);
    }
    // The event is not consumed, so the label still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

}  // namespace mardusk::velorin::view
