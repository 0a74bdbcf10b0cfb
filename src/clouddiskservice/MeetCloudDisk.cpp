#include "clouddiskservice/MeetCloudDisk.h"

#include "file/file_explorer.h"

#include <QVBoxLayout>

namespace mardusk::velorin::widget {

MeetCloudDisk::MeetCloudDisk(QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_explorer(new file_explorer(this)) {
    m_layout->addWidget(m_explorer);
    setStyleSheet(
        "background: white; border-color: rgb(204,204,204); border-left-style: solid;"
        " border-left-width: 1px; border-bottom-width: 0px;");
    setFixedWidth(kWidth);
}

}  // namespace mardusk::velorin::widget
