/*
 * Builds a widget that keeps its own copy of a file's record.
 */
#include "clouddiskservice/MeetCloudSingleItem.h"

namespace mardusk::velorin::widget {

MeetCloudSingleItem::MeetCloudSingleItem(const QJsonObject& file, QWidget* parent)
    : QWidget(parent), m_file(file) {}

}  // namespace mardusk::velorin::widget
