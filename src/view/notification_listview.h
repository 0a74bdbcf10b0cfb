#pragma once

#include <QListView>

namespace mardusk::velorin::view {

// The list of pending requests: as tall as its rows, up to a limit its style sets, scrolled by
// the wheel without scroll bars.
class notification_listview : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowPitch = 50;
    static constexpr int kMaxHeight = 190;

    explicit notification_listview(QWidget* parent);

    QSize sizeHint() const override;
};

}  // namespace mardusk::velorin::view
