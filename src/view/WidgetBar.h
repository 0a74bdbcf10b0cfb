#pragma once

#include <QWidget>

namespace velorin::view::bar {

// A bare bar that lines its widgets up across (non-zero orientation) or down (zero).
class WidgetBar : public QWidget {
    Q_OBJECT
public:
    explicit WidgetBar(int orientation);

    int orientation() const { return m_orientation; }

private:
    int m_orientation;
};

}  // namespace velorin::view::bar
