#pragma once

#include <QSharedPointer>
#include <QWidget>

namespace mardusk::velorin::view {

// A participant view kept for a later layout; it shows nothing yet.
class AttendeeView : public QWidget {
    Q_OBJECT
public:
    AttendeeView(QSharedPointer<QObject> attendee, QWidget* parent);

private:
    QSharedPointer<QObject> m_attendee;
};

}  // namespace mardusk::velorin::view
