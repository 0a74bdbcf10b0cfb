#pragma once

#include <QWidget>

class QVBoxLayout;

namespace mardusk::velorin::widget {

class file_explorer;

// A cloud-disk panel around the file explorer; no window shows it.
class MeetCloudDisk : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 425;

    explicit MeetCloudDisk(QWidget* parent = nullptr);

private:
    QVBoxLayout* m_layout;
    file_explorer* m_explorer;
};

}  // namespace mardusk::velorin::widget
