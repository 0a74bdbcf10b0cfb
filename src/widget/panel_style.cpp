/*
 * Holds the style sheets the panels share and the helpers that draw shadows, lines and QR codes. A
 * QR label passes through three steps: style_qr_code sets its largest size and a disabled shadow,
 * load_qr_code fetches and decodes a picture for that size, and show_qr_code scales the picture
 * and switches the shadow on. The last two read what the first left on the label, so it has to run
 * before them.
 */
#include "widget/panel_style.h"

#include "network/httpclient.h"
#include "util/picture_decode.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QWidget>

namespace mardusk::velorin::widget {

const char* const kGreyLinkButtonStyle =
    "QPushButton { border: none; color: rgb(153, 153, 153); } "
    "QPushButton:hover { color: rgb(79, 193, 176); }";

const char* const kCaptionStyle = "border: none; color: rgb(153, 153, 153);";

const char* const kPanelCloseButtonStyle =
    "QPushButton { border: none; margin-right: 16px; }"
    " QPushButton:hover { color: rgb(59, 153, 252); }";

// With no selector, these declarations reach the panel's child widgets too, unless a child's own
// rule overrides them.
const char* const kSidePanelStyle =
    "background: white; border-color: rgb(204,204,204); border-left-style: solid;"
    " border-left-width: 1px; border-bottom-width: 0px;";

const char* const kBackdropStyle = "background-color: rgba(0, 0, 0, 50)";

const char* const kThinScrollBarStyle =
    "QScrollBar:vertical { width: 8px; background-color: rgb(226,226,226); "
    "margin: 0px, 0px, 0px, 0px; padding-top: 0px; padding-bottom: 0px; }"
    "QScrollBar::handle:vertical { width: 8px; background-color: rgba(0,0,0,25%); "
    "border-radius: 4px; min-height: 20; }"
    "QScrollBar::handle:vertical:hover { background-color: rgba(0, 0, 0, 50%); }"
    "QScrollBar::add-line:vertical, QScrollBar::add-line:vertical:hover { height: 9px; "
    "width: 8px; subcontrol-position: bottom; }"
    "QScrollBar::sub-line:vertical, QScrollBar::sub-line:vertical:hover { height: 9px; "
    "width: 8px; subcontrol-position: top; }"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical { "
    "background-color: rgba(0, 0, 0, 10%); border-radius: 4px; }";

// The radius has to be filled in with arg() before use. The QWidget selector also matches the
// widgets inside the card.
const char* const kWhiteCardStyleTemplate =
    "QWidget { border: none; border-radius: %1px; background-color: white; }";

void add_drop_shadow(QWidget* card, int blurRadius) {
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(blurRadius);
    // The card takes ownership of the effect and deletes the one it had, so a second call replaces
    // the shadow.
    card->setGraphicsEffect(shadow);
}

void paint_card_shadow(QPainter& painter, const QRect& card, int radius, int spread) {
    // Rings laid over each other: darkest at the card's edge, fading out at the margin's.
    constexpr int kEdgeAlpha = 48;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Each ring adds an equal share of the darkness. With a spread of 12 the alpha is 48 / 12 = 4:
    // a pixel beside the card lies under all 12 rings and comes near 48, one at the outer edge
    // lies under a single ring and gets 4. The spread has to be from 1 to 48, since the integer
    // division gives 0 beyond that.
    painter.setBrush(QColor(0, 0, 0, kEdgeAlpha / spread));
    for (int ring = spread; ring > 0; --ring) {
        QPainterPath path;
        path.addRoundedRect(card.adjusted(-ring, -ring, ring, ring), radius + ring, radius + ring);
        QPainterPath inside;
        inside.addRoundedRect(card, radius, radius);
        // The card's own shape is cut out of every ring, so the shadow never tints what lies
        // within it.
        painter.drawPath(path.subtracted(inside));
    }
    painter.restore();
}

void repolish(QWidget* widget) {
    // Property selectors are evaluated when a widget is polished, so a changed property needs both
    // calls, in this order.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QFrame* vertical_line() {
    auto* line = new QFrame;
    line->setObjectName("line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    line->setStyleSheet(
        "border-top: none; border-right: none; border-bottom: none; "
        "border-left: 1px solid rgb(153, 153, 153);");
    return line;
}

void style_qr_code(QLabel* code, int size) {
    code->setMaximumSize(size, size);
    code->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    code->setStyleSheet("border: none");
    code->setAlignment(Qt::AlignCenter);
    auto* shadow = new QGraphicsDropShadowEffect(code);
    shadow->setOffset(3, 3);
    shadow->setBlurRadius(10);
    // The shadow stays off until show_qr_code has a picture to put over it.
    shadow->setEnabled(false);
    code->setGraphicsEffect(shadow);
}

void show_qr_code(QLabel* code, const QImage& picture) {
    const QSize size = code->maximumSize();
    code->setPixmap(
        QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    // A null picture empties the label and turns the shadow off again. The effect is the one
    // style_qr_code installed.
    code->graphicsEffect()->setEnabled(!picture.isNull());
}

void load_qr_code(QLabel* code, const QString& url) {
    QPointer<QLabel> shown(code);
    network::httpclient::instance()->get(
        url,
        [shown](const QByteArray& body) {
            // The label may have been deleted while the download ran; the guarded pointer is null
            // then.
            if (!shown) return;
            util::decode_picture_later(body, shown->maximumSize(), shown,
                                       [shown](const QImage& picture) {
                                           // Data that does not decode leaves the label as it was.
                                           if (!picture.isNull()) show_qr_code(shown, picture);
                                       });
        },
        {}, util::kMaxPictureBytes);
}

}  // namespace mardusk::velorin::widget
