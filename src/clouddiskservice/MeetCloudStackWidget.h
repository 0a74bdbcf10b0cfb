#pragma once

#include <QStackedWidget>

namespace mardusk::velorin::widget {

class MeetCloudSinglePage;

// Pages of cloud-disk files; no window shows it.
class MeetCloudStackWidget : public QStackedWidget {
    Q_OBJECT
public:
    explicit MeetCloudStackWidget(QWidget* parent = nullptr);

private:
    MeetCloudSinglePage* m_current;
};

}  // namespace mardusk::velorin::widget
