/*
 * Builds a fixed-width panel whose layout holds the file explorer, and fills a separate command
 * bar with two buttons.
 */
#include "clouddiskservice/MeetCloudDisk.h"

#include "file/file_explorer.h"
#include "widget/commandbar.h"
#include "widget/panel_style.h"

#include <QVBoxLayout>

namespace mardusk::velorin::widget {

MeetCloudDisk::MeetCloudDisk(QWidget* parent)
    : QWidget(parent),
      m_layout(new QVBoxLayout(this)),
      m_commands(std::make_unique<CommandBar>(nullptr)),
      m_explorer(new file_explorer(this)) {
    // The bar is made without a parent widget, so the unique_ptr is its owner.
    m_commands->add_button(create_button_info(ButtonType::cloud_disk_22));
    m_commands->add_button(create_button_info(ButtonType::cloud_disk_23));
    m_layout->addWidget(m_explorer);
    setStyleSheet(kSidePanelStyle);
    setFixedWidth(kWidth);
}

// Defaulted here because the unique_ptr must see the complete CommandBar to delete it.
MeetCloudDisk::~MeetCloudDisk() = default;

}  // namespace mardusk::velorin::widget
