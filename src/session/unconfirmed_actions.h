#pragma once

#include "core/datamodel/edit_stamp.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace mardusk::whiteboard::service {

// This participant's strokes, erasures, widgets placed and moved, text edits and page requests,
// written to the connection, that no page of the service has confirmed yet. The service
// acknowledges nothing: a page it sends (on entry, on a page turn) is its only word of what it
// read. What a page holds is confirmed. Once the link was lost, the next page read of their page
// settles the rest: a stroke the page lacks is sent again whole unless someone erased it, an
// erasure whose target the page still holds is sent again, and so is a widget placed that the page
// lacks. A text edit the page does not show is sent again unless someone else's edit of the block
// came later or the block is gone. A move the page does not show is sent again only while the page
// shows the widget where the move took it from: elsewhere, someone moved it since, and sending
// ours again would undo theirs; the move is given up and the user told. A page request is settled
// by any page but the one it was made on (ours was served, or someone turned since and theirs
// stands); still on that page after a loss, nobody served it and it is sent again. Kept by whole
// actions, bounded in bytes: past the bound the oldest go unconfirmed. Not thread-safe: the session
// calls it under its held lock.
class unconfirmed_actions {
public:
    explicit unconfirmed_actions(size_t maxBytes);

    // A "sync_action" frame written to the connection. Only strokes, erasures, page clearings,
    // widgets placed and moved, text edits and page requests are kept. Of a block's edits only
    // the latest is kept: an older one sent again would undo it.
    void add(const std::string& frame);
    // An action of someone else received: a text edit that every board keeps over a kept edit of
    // ours of that block overtakes it, and so does any move of a widget over a kept move of ours;
    // ours is not to be sent again.
    void hear(const nlohmann::json& action);
    // The link was lost: whether the service read what was written so far is for the next page
    // of theirs to tell. Those the connection never wrote are forgotten: they leave again.
    void mark_lost(const std::vector<std::string>& unwritten);
    // A page document read from the service: confirms what it holds; answers, oldest first, the
    // frames to send again of the actions written before a loss that it settles (see above).
    // `erased` tells whether anyone erased a stroke on this board.
    std::vector<std::string> reconcile(const nlohmann::json& page,
                                       const std::function<bool(const std::string&)>& erased);
    // Takes a later frame of an action written before a loss and not settled yet: it is to leave
    // with the rest of its action once the page came. False for any other frame.
    bool adopt(const std::string& frame, const std::string& id, bool fragment);
    // The board began an action of this id and packet type anew: what was kept of an earlier one
    // is no longer to be settled or sent again, and the frames that follow are the new action's.
    // A text edit bears the id of the block it changes: the block's placement stays kept.
    void forget(const std::string& id, int packetType);
    // Whether actions written before a loss await their page.
    bool awaits_page() const { return !m_awaiting.empty(); }
    // Whether actions were forgotten for want of room since the last call.
    bool take_forgotten();
    // Whether a page settled a lost move of ours that it does not show, and that could not be
    // sent again, since the last call.
    bool take_moves_given_up();
    void clear();

private:
    struct written {
        std::string frame;
        std::string id;
        std::string pageId;
        int packetType = 0;
        bool fragment = false;
        // An erasure's strings, among them the strokes it takes away.
        std::set<std::string> named;
        bool clears = false;
        // A page request's page number; 0 for any other action.
        int requestedPage = 0;
        // A text edit's content and stamp, and whether someone else's later edit overtook it.
        nlohmann::json edited;
        VLCore::DataModel::EditStamp stamp;
        // A move's widget, and the corners its frame's first and last samples give it.
        std::string widget;
        nlohmann::json firstCorners;
        nlohmann::json lastCorners;
        bool overtaken = false;
        bool lost = false;
    };
    void forget_oldest();

    const size_t m_maxBytes;
    std::deque<written> m_frames;
    // The ids of the actions marked lost and not settled yet.
    std::set<std::string> m_awaiting;
    size_t m_bytes = 0;
    bool m_forgotten = false;
    bool m_movesGivenUp = false;
};

// The action a "sync_action" frame packs in its third parameter; discarded JSON for any other
// text.
nlohmann::json action_of_frame(const std::string& frame);

}  // namespace mardusk::whiteboard::service
