#pragma once

#include <QWidget>

#include <memory>

namespace mardusk::velorin::service {
class meeting_minutes_service;
}

namespace mardusk::velorin::view {

// The page for comments on a topic; it has no content yet.
class meeting_minutes_comments_view : public QWidget {
    Q_OBJECT
public:
    meeting_minutes_comments_view(std::shared_ptr<service::meeting_minutes_service> service,
                                  QWidget* parent);

signals:
    void loaded();
    void load_failed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<service::meeting_minutes_service> m_service;
};

}  // namespace mardusk::velorin::view
