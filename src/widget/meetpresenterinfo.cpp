/*
 * Lays out three separate command bars in one fixed-height row and paints the row's styled
 * background; the bars are created empty here and are reached for filling through the accessors.
 */
#include "widget/meetpresenterinfo.h"

#include "widget/commandbar.h"
#include "widget/fitting_row.h"
#include "widget/meetauthoribar.h"
#include "widget/styled_widget.h"

#include <QHBoxLayout>

namespace mardusk::velorin::widget {

MeetPresenterInfo::MeetPresenterInfo(QWidget* parent)
    : QWidget(parent),
      m_label(new CommandBar(nullptr)),
      m_switch(new CommandBar(nullptr)),
      m_panel(new CommandBar(nullptr)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("MeetToolBar"));
    setStyleSheet(permission_bar_style());
    setFixedHeight(kHeight);
    auto* layout = new FittingGroups;
    layout->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_switch, 1, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_label, 3, Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(m_panel, 1, Qt::AlignRight | Qt::AlignVCenter);
    // Installing the layout makes this widget the parent of the three bars, which were created
    // without one, so they are deleted with it.
    setLayout(layout);
}

void MeetPresenterInfo::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
