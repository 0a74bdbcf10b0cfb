#include "clouddiskservice/MeetCloudDisk.h"

#include "file/file_explorer.h"
#include "widget/panel_style.h"

#include <QVBoxLayout>

namespace mardusk::velorin::widget {

MeetCloudDisk::MeetCloudDisk(QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_explorer(new file_explorer(this)) {
    m_layout->addWidget(m_explorer);
    setStyleSheet(kSidePanelStyle);
    setFixedWidth(kWidth);
}

}  // namespace mardusk::velorin::widget
