#pragma once

#include <QJsonObject>
#include <QWidget>

namespace mardusk::velorin::widget {

// One cloud-disk file on a page; it only keeps the file's record.
class MeetCloudSingleItem : public QWidget {
    Q_OBJECT
public:
    explicit MeetCloudSingleItem(const QJsonObject& file, QWidget* parent = nullptr);

private:
    QJsonObject m_file;
};

}  // namespace mardusk::velorin::widget
