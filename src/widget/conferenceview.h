#pragma once

#include <QWidget>

namespace mardusk::velorin::widget {

// An empty container that no window creates: it keeps two places for views, both empty, and no
// behaviour of its own.
class ConferenceView : public QWidget {
    Q_OBJECT
public:
    explicit ConferenceView(QWidget* parent = nullptr);

    QWidget* main_view() const { return m_mainView; }
    QWidget* side_view() const { return m_sideView; }

private:
    QWidget* m_mainView = nullptr;
    QWidget* m_sideView = nullptr;
};

}  // namespace mardusk::velorin::widget
