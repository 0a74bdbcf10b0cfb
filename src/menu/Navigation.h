#pragma once

#include <QWidget>

namespace mardusk::velorin::widget {

// An empty widget that no window creates; it adds nothing to QWidget.
class Navigation : public QWidget {
    Q_OBJECT
public:
    explicit Navigation(QWidget* parent = nullptr);
};

}  // namespace mardusk::velorin::widget
