/*
 * Emits the stored record's kind on release of any mouse button, and stays silent while no record
 * is set.
 */
#include "widget/labelwidget.h"

namespace mardusk::velorin::widget {

Labelwidget::Labelwidget(QWidget* parent) : QLabel(parent) {}

void Labelwidget::set_info(std::shared_ptr<LabelInfo> info) {
    m_info = std::move(info);
}

void Labelwidget::mouseReleaseEvent(QMouseEvent*) {
    if (m_info) emit Onclicked(m_info->type());
}

}  // namespace mardusk::velorin::widget
