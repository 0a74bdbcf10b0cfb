#pragma once

#include <QObject>
#include <QSize>

#include <functional>

class QWidget;

namespace mardusk::velorin::widget {

// The backdrop an overlay's card leaves free on every side, however small the window: a click
// there is the way out, and it must stay in view.
constexpr int kOverlayMargin = 20;

// The card's size: the size wanted, within the room less the margin on every side.
QSize fitted_card_size(QSize wanted, QSize room);

// The picture of the widget a top-level overlay opens over, to lie under the overlay's dimming
// backdrop. A translucent top-level window instead would show black there under a window manager
// that does not composite, and hide the board it means to dim.
QWidget* covered_picture(QWidget* covered);

// Escape closes the widget, as it closes a dialog: pressed in the widget or in a child that
// leaves the key alone. The widget takes the keyboard focus whenever it is shown, so that the key
// reaches it.
class escape_closes : public QObject {
    Q_OBJECT
public:
    escape_closes(QWidget* widget, std::function<void()> close);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
    std::function<void()> m_close;
};

}  // namespace mardusk::velorin::widget
