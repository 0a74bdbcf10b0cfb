#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPainter;
class QRect;
class QWidget;

namespace mardusk::velorin::widget {

// The panels' shared look: the accent colour, grey captions and links, the dimmed backdrop
// behind modal overlays and the shadow of floating cards.
extern const char* const kGreyLinkButtonStyle;
extern const char* const kCaptionStyle;
extern const char* const kBackdropStyle;
// Rules appended after a list's own rule: a thin grey vertical scroll bar.
extern const char* const kThinScrollBarStyle;
// The white card of the sharing and theme overlays (%1: corner radius).
extern const char* const kWhiteCardStyleTemplate;

// The side panels' "关闭" text button at their title bar's right end.
extern const char* const kPanelCloseButtonStyle;
// A white side panel with a grey line at its left.
extern const char* const kSidePanelStyle;

// A drop shadow of that blur radius around a floating card.
void add_drop_shadow(QWidget* card, int blurRadius = 60);
// A soft shadow, `spread` pixels wide, around a card of rounded corners, painted by the widget
// that holds the card in a margin around it. A card floating over the board's OpenGL canvas is
// shadowed this way: a graphics effect there is drawn again over itself at each of the canvas's
// updates and darkens into a hard grey band beside the card.
void paint_card_shadow(QPainter& painter, const QRect& card, int radius, int spread);
// Re-applies the style sheet after a dynamic property that it selects on changed.
void repolish(QWidget* widget);
// The thin grey line between two columns of a panel.
QFrame* vertical_line();
// The look of a shared QR code: borderless and centred at most size x size, with a small shadow.
void style_qr_code(QLabel* code, int size);
// Shows the picture in a QR-code label, scaled to its size; its shadow shows only under a
// picture, never as a speck under an empty label.
void show_qr_code(QLabel* code, const QImage& picture);
// Downloads the QR code's picture (under the limits of a picture) and shows it in the label,
// if the label is still there by then.
void load_qr_code(QLabel* code, const QString& url);

}  // namespace mardusk::velorin::widget
