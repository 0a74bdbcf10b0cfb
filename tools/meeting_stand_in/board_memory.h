#pragma once

#include "page_folds.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velorin_tools {

// The board half of the meeting service, as far as convergence needs it: every topic keeps its
// board actions and page turns in the one order they were relayed in. A participant holds the
// page it shows only, so the page is the unit of delivery: an action belongs to the page its
// header names, and a session gets it while it is shown that page. A page turn (a page request
// of a participant, answered for the whole topic) sends every session the page's document, with
// the page's finished strokes, erasures, widgets and their changes folded into it (see
// page_folds.h), and then the messages of the page's other actions so far, its own ones too,
// since the document replaces its board. A session that joins (or joins again) has a fresh board
// and is sent the same for the topic's current page; after that it gets each new action of the
// others once, in that order. A session can be held back: what it misses meanwhile follows, in
// order, when it is let go. A resource the file server has filed is ready: the widget actions
// that carry it are kept, and sent from then on, as ready.
class board_memory {
public:
    // Every topic starts with its own blank first page (see board_page.h).
    void enable() { m_enabled = true; }
    // The page document every topic starts with (a page action's JSON); later pages are made
    // from it.
    void set_page(nlohmann::json page) {
        m_page = std::move(page);
        m_enabled = true;
        for (auto& [topic, board] : m_boards) board.lastDocument.reset();
    }
    bool enabled() const { return m_enabled; }

    // A board action (its packed payload) from a session of the topic; a page request among them
    // turns the topic's page.
    void append(const std::string& topic, const std::string& from, const std::string& data);
    // The same, with the payload's JSON already read (null when it is none).
    void append(const std::string& topic, const std::string& from, const std::string& data,
                const nlohmann::json& action);
    // The session entered the topic: nothing reaches it until its replay.
    void joined(const std::string& session, const std::string& topic);
    void left(const std::string& session);
    // The session is over: the live videos it placed show nothing any more, and the service
    // removes them for it, as its own removal would, from every page that still has them.
    // Answers the topics whose boards changed.
    std::set<std::string> withdraw_live_videos(const std::string& session);
    // The current page's packed document and the actions of that page not folded into it, for
    // a joined session whose replay is due; none when it has had it or is held.
    std::optional<std::vector<std::string>> replay(const std::string& session);
    // What the session has not had yet, packed (none while held or before its replay).
    std::vector<std::string> due(const std::string& session);
    void hold(const std::string& session, bool held);
    void resource_ready(const std::string& topic, const std::string& resourceId);

    // {"actions": per topic, "shown": per topic the page shown ({"pageNo", "pageId"}),
    // "behind": sessions with something undelivered, "sent": the board messages handed out per
    // session}.
    nlohmann::json status() const;

private:
    struct entry {
        // A page request is relayed once, not with its page: it asked for a page turn.
        enum kind { kAction, kPageRequest, kPageTurn };
        kind what = kAction;
        std::string from;
        // Empty for a turn: the page's document is made as it stood at the turn, when sent.
        std::string data;
        std::string actionId;
        // The action's key among the page's folds.
        std::string key;
        size_t page = 0;
        // The resource a widget action places, empty for others.
        std::string resourceId;
    };
    struct topic_board {
        std::vector<std::string> pageIds;
        size_t shown = 0;
        std::vector<entry> log;
        std::set<std::string> readyResources;
        page_folds folds;
        // The packed document last made, for the page and end it was made for: every session
        // in the topic is sent the same one on a turn.
        struct made_document {
            size_t page = 0;
            size_t end = 0;
            std::string packed;
        };
        mutable std::optional<made_document> lastDocument;
    };
    struct member {
        std::string topic;
        size_t next = 0;
        bool replayed = false;
        // The page it was last sent, and its own actions that came with it: their later
        // messages are not on its board yet.
        size_t page = 0;
        std::set<std::string> resent;
    };

    topic_board& board(const std::string& topic);
    // The page's document and its actions not folded into it, as they stood before the log's
    // entry `end`.
    void sendPage(const std::string& topic, const topic_board& board, size_t page, size_t end,
                  member& to, std::vector<std::string>& out) const;
    std::string pageDocument(const std::string& topic, const topic_board& board, size_t page,
                             size_t end) const;
    void turnPage(const std::string& topic, topic_board& board, int pageNo);
    // Keeps the live videos placed, and forgets those removed, by this action.
    void trackLiveVideos(const std::string& topic, const std::string& from,
                         const nlohmann::json& action);

    bool m_enabled = false;
    std::optional<nlohmann::json> m_page;
    std::map<std::string, topic_board> m_boards;
    std::map<std::string, member> m_members;
    std::set<std::string> m_held;
    std::map<std::string, size_t> m_sent;
    struct live_video {
        std::string topic;
        // The action that placed it.
        nlohmann::json placed;
    };
    // By the session that placed them.
    std::map<std::string, std::vector<live_video>> m_liveVideos;
};

}  // namespace velorin_tools
