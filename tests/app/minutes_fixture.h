#pragma once

#include "app/board_fixture.h"

#include <QJsonObject>
#include <QModelIndex>
#include <QRect>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

namespace mardusk::velorin::service {
class meeting_minutes_service;
}

class QAbstractItemModel;
class QImage;
class QTreeView;
class QWidget;

namespace VLTest {

// A board entered by session "S" at meeting node "N", with a front-end on the host link that
// receives the minutes commands.
class MinutesTest : public BoardTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The "data" of the next "on_meeting_minutes_command" frame; empty when none comes.
    QJsonObject next_command();
    // No frame reaches the front-end for a moment.
    bool no_command();
    // A notice as the host relays it, applied before this returns.
    void notice(const QJsonObject& msg);

    std::shared_ptr<mardusk::velorin::service::meeting_minutes_service> m_service;
    std::unique_ptr<HostLinkClient> m_front;
};

// How many pixels of the outline's cell area are not white in a picture of the window.
int non_white_in(const QImage& picture, QWidget* window, QTreeView* outline, const QRect& cell);
// Hovers the outline's cell, the display's own pointer put there too so that its events do not
// take the hover away, until the cell shows something in the window; false after 5 s.
bool hover_until_drawn(QWidget* window, QTreeView* outline, const QRect& cell);

// A minutes node's topics as text, sub-topics in brackets: "A(B,C),D".
QString outline_of(const nlohmann::json& node);
// The same of a model's rows below the parent.
QString outline_of(const QAbstractItemModel& model, const QModelIndex& parent = {});

// The minutes root "Weekly" (id "r") with topic A holding B, as the server lists it.
QJsonObject weekly_minutes();

// The stand-in lists node "N"'s minutes as "周会" (id "r") with the one topic "议程" (id "a").
void serve_meeting_minutes();

}  // namespace VLTest
