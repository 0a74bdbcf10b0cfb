/*
 * Finds the grid of a board window's central widget and puts the profile card into it; a null
 * window, no central widget or another layout gives a logged null.
 */
#include "widget/show_user_profile.h"

#include "util/logger.h"
#include "view/user_profile_view.h"

#include <QGridLayout>
#include <QMainWindow>

namespace mardusk::velorin::widget {

view::user_profile_view* show_user_profile(QMainWindow* window, const QString& accountId) {
    QWidget* central = window ? window->centralWidget() : nullptr;
    auto* grid = central ? qobject_cast<QGridLayout*>(central->layout()) : nullptr;
    if (!grid) {
        util::logger::make("show_user_profile")->warn("no board window for a profile card");
        return nullptr;
    }
    auto* card = view::user_profile_view::open_for(accountId);
    // The grid makes the card a child of the central widget, deleted with it.
    if (card) grid->addWidget(card, 0, 0);
    return card;
}

}  // namespace mardusk::velorin::widget
