#pragma once

#include <QString>

class QWidget;

namespace mardusk::velorin::widget {

// Shown when a board command is refused to a participant in a room under permission control.
extern const char* const kPresenterOnlyTip;

// True unless the current room is under permission control and the local user (if any) is not
// the presenter.
bool user_may_operate();

// Tells the user why the command was refused, in a tip window owned by the widget that was used.
void show_refusal_tip(QWidget* near, const QString& text = QString::fromUtf8(kPresenterOnlyTip));

}  // namespace mardusk::velorin::widget
