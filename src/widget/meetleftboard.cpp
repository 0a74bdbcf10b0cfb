/*
 * Stacks a command bar over the participant bar in a narrow column with a line along its right
 * edge. The constructor builds both and passes the meeting service on to the participant bar;
 * owners reach them through the accessors.
 */
#include "widget/meetleftboard.h"

#include "widget/commandbar.h"
#include "widget/participantbar.h"
#include "widget/styled_widget.h"

#include <QDebug>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

MeetLeftBoard::MeetLeftBoard(QWidget* parent, service::meetingsvc* meeting)
    : QWidget(parent),
      m_commands(new CommandBar(nullptr)),
      m_participants(new ParticipantBar(nullptr, meeting)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setObjectName(QStringLiteral("MeetLeftBoard"));
    setStyleSheet(QStringLiteral(
        "QWidget#MeetLeftBoard{background-color:rgb(255,255,252);border-color:rgb(204,204,204);"
        "border-right-style:solid;border-right-width:1px;}"));
    setMaximumWidth(kMaximumWidth);
    auto* layout = new QVBoxLayout;
    // Together with the two heights below, the column needs at least 3 + 150 + 30 + 300 = 483
    // pixels of height; a change to any of these moves the smallest height the layout allows.
    layout->setContentsMargins(0, 3, 0, 0);
    layout->setSpacing(30);
    setLayout(layout);
    m_commands->setFixedHeight(kCommandBarHeight);
    layout->addWidget(m_commands, 1, Qt::AlignTop);
    m_participants->setMinimumHeight(kParticipantMinimumHeight);
    layout->addWidget(m_participants, 5, Qt::AlignTop);
}

MeetLeftBoard::~MeetLeftBoard() {
    qDebug() << "~MeetLeftBoard";
}

void MeetLeftBoard::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
