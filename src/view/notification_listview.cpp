/*
 * Transparent request list that scrolls pixel by pixel without bars and reports a height computed
 * from its model's row count.
 */
#include "view/notification_listview.h"

#include "widget/panel_style.h"

namespace mardusk::velorin::view {

notification_listview::notification_listview(QWidget* parent) : QListView(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSpacing(10);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QString("QListView { max-height: %1px; border: none; "
                          "background-color: transparent; }")
                      .arg(kMaxHeight) +
                  widget::kThinScrollBarStyle);
}

// Three rows ask for 3 * 50 + 20 = 170 pixels; four ask for 220, which the style's max-height cuts
// to 190.
QSize notification_listview::sizeHint() const {
    const int rows = model() ? model()->rowCount() : 0;
    return {width(), rows * kRowPitch + 20};
}

}  // namespace mardusk::velorin::view
