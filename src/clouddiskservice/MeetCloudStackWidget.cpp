/*
 * Starts the stack with one page, whose list request goes out during construction.
 */
#include "clouddiskservice/MeetCloudStackWidget.h"

#include "clouddiskservice/MeetCloudSinglePage.h"

namespace mardusk::velorin::widget {

MeetCloudStackWidget::MeetCloudStackWidget(QWidget* parent)
    : QStackedWidget(parent), m_current(new MeetCloudSinglePage) {
    m_current->load(QString());
    // The page had no parent until here; the stack takes ownership.
    insertWidget(0, m_current);
}

}  // namespace mardusk::velorin::widget
