/*
 * Keeps one log of entries per topic and serves each session from its own cursor into it. append
 * files an action under a page, tells the page's folds, logs it, and then either turns the page or
 * updates the live videos. replay sends the shown page and sets the cursor to the log's end; due
 * walks on from there. A session must have joined before replay, and had its replay before due
 * yields anything. Entries are never removed, so cursors and the folds' positions stay valid. Page
 * documents are built only when sent, and the last one is cached per topic.
 */
#include "board_memory.h"

#include "board_page.h"
#include "session/message_codec.h"

#include <algorithm>

namespace velorin_tools {

namespace {

using nlohmann::json;

// A command action asking the server for a board page: its parameter is the page number.
constexpr int kPageRequestCode = 9;
constexpr const char* kNewPageBackground = "#ffffffff";

// The page number a page request asks for, 0 when the action is none.
int requestedPage(const json& action) {
    // value() throws on JSON that is no object, hence the object check first. A missing key reads
    // as null, which equals neither number.
    if (!action.is_object() || action.value("packetType", json()) != kCommandPacket ||
        action.value("CommandCode", json()) != kPageRequestCode)
        return 0;
    // stoi throws on text that is not a number or is out of range; such a request counts as none
    // and is logged as an ordinary action. A parameter given as a JSON number has no text, so it
    // ends the same way.
    try {
        return std::stoi(textAt(action, "CommandParameter"));
    } catch (const std::exception&) {
        return 0;
    }
}

// The resource a widget action places; empty for any other action.
std::string placedResource(const json& action) {
    // find on a null action gives end(), so a payload that could not be read needs no check of its
    // own.
    const auto resource = action.find("resourceInfo");
    return resource != action.end() && resource->is_object() ? textAt(*resource, "resourceId") : "";
}

// The widget action as the file server has the resource now: ready.
std::string asReady(const std::string& data) {
    json action = unpacked_action(data);
    action["resourceInfo"]["resourceStatus"] = kResourceReady;
    return mardusk::whiteboard::service::compress_message(action.dump());
}

}  // namespace

// Creates the board on first use, so even a replay in a topic without actions has a page. From
// here on pageIds is not empty, which the indexing by `shown` relies on. The derived id is the one
// first_page gives its page.
board_memory::topic_board& board_memory::board(const std::string& topic) {
    topic_board& found = m_boards[topic];
    if (found.pageIds.empty())
        found.pageIds.push_back(m_page ? textAt(*m_page, "pageId") : derived_guid(topic));
    return found;
}

void board_memory::append(const std::string& topic, const std::string& from,
                          const std::string& data) {
    append(topic, from, data, unpacked_action(data));
}

void board_memory::append(const std::string& topic, const std::string& from,
                          const std::string& data, const json& action) {
    topic_board& into = board(topic);
    // With pages A and B and B shown, an action naming A is filed under index 0, and one naming an
    // unknown id under index 1.
    const auto page = std::find(into.pageIds.begin(), into.pageIds.end(), textAt(action, "pageId"));
    // An action whose page is unknown is taken for one of the page shown.
    const size_t pageIndex =
        page == into.pageIds.end() ? into.shown : static_cast<size_t>(page - into.pageIds.begin());
    const int pageNo = requestedPage(action);
    const std::string resourceId = placedResource(action);
    // The folds get the position this entry is about to have, so they must be told before the
    // push. A page request is part of no page and gets no key.
    const std::string key = pageNo ? "" : into.folds.take(into.log.size(), pageIndex, action);
    // An action placing a resource that was filed earlier is made ready here; resource_ready
    // handles the opposite order.
    into.log.push_back({pageNo ? entry::kPageRequest : entry::kAction, from,
                        into.readyResources.count(resourceId) ? asReady(data) : data,
                        textAt(action, "_id"), key, pageIndex, resourceId});
    // The request is in the log before its turn, so others get the request first and the new page
    // after it.
    if (pageNo)
        turnPage(topic, into, pageNo);
    else
        trackLiveVideos(topic, from, action);
}

void board_memory::trackLiveVideos(const std::string& topic, const std::string& from,
                                   const json& action) {
    if (!action.is_object()) return;
    const json type = action.value("packetType", json());
    // The comparison with false needs the key to be there: a missing isFragment reads as null and
    // the video is not tracked.
    if (type == kWidgetPacket && action.value("widgetType", json()) == "LiveVideoWidget" &&
        action.value("isFragment", json()) == false) {
        m_liveVideos[from].push_back({topic, action});
    } else if (type == kCommandPacket && action.value("CommandCode", json()) == kRemoveWidgetCode) {
        const std::string removed = textAt(action, "CommandParameter");
        // Every session's list is searched, since the one who removes a video need not be the one
        // who placed it.
        for (auto& [session, videos] : m_liveVideos)
            videos.erase(std::remove_if(videos.begin(), videos.end(),
                                        [&](const live_video& video) {
                                            return video.topic == topic &&
                                                   textAt(video.placed, "_id") == removed;
                                        }),
                         videos.end());
    }
}

std::set<std::string> board_memory::withdraw_live_videos(const std::string& session) {
    std::set<std::string> changed;
    const auto found = m_liveVideos.find(session);
    if (found == m_liveVideos.end()) return changed;
    // The list is taken out of the map before the loop, because append below reaches
    // trackLiveVideos, which erases from the lists in the map and would otherwise change the one
    // being walked.
    const std::vector<live_video> videos = std::move(found->second);
    m_liveVideos.erase(found);
    for (const live_video& video : videos) {
        const json& placed = video.placed;
        const std::string widgetId = textAt(placed, "_id");
        // The page id comes from the placing action, so append files the removal under the video's
        // own page even when another is shown.
        const json removal{{"packetType", kCommandPacket},
                           {"_id", derived_guid(widgetId + "/removed with its session")},
                           {"meetingId", textAt(placed, "meetingId")},
                           {"senderId", textAt(placed, "senderId")},
                           {"sessionId", textAt(placed, "sessionId")},
                           {"targetId", textAt(placed, "targetId")},
                           {"pageId", textAt(placed, "pageId")},
                           {"isFragment", false},
                           {"hasMoreData", false},
                           {"CommandCode", kRemoveWidgetCode},
                           {"CommandParameter", widgetId}};
        append(video.topic, session, mardusk::whiteboard::service::compress_message(removal.dump()),
               removal);
        changed.insert(video.topic);
    }
    return changed;
}

void board_memory::resource_ready(const std::string& topic, const std::string& resourceId) {
    topic_board& into = board(topic);
    // An empty id means "no resource" in the log; letting it into the set would make append repack
    // every action without one. A repeated notice has nothing left to change.
    if (resourceId.empty() || !into.readyResources.insert(resourceId).second) return;
    // The cached document may still hold the widget with its old status, so the next send has to
    // build it again.
    into.lastDocument.reset();
    for (entry& action : into.log)
        if (action.resourceId == resourceId) action.data = asReady(action.data);
}

// The page asked for is shown; one past the last is a new page. A request for the page shown
// turns nothing: resending it would replace a board that may hold a stroke still being relayed.
void board_memory::turnPage(const std::string& topic, topic_board& board, int pageNo) {
    // With 3 pages and the first shown, 2 and 3 turn to existing pages, 4 adds a page, and 0, 1
    // and 5 do nothing.
    const size_t count = board.pageIds.size();
    if (pageNo < 1 || static_cast<size_t>(pageNo) > count + 1 ||
        static_cast<size_t>(pageNo) == board.shown + 1)
        return;
    if (static_cast<size_t>(pageNo) == count + 1)
        board.pageIds.push_back(derived_guid(topic + "/page " + std::to_string(pageNo)));
    board.shown = static_cast<size_t>(pageNo) - 1;
    // The entry's own position in the log later serves as the `end` of the page sent for it, so
    // that page covers just what came before the turn.
    board.log.push_back({entry::kPageTurn, "", "", "", "", board.shown, ""});
}

std::string board_memory::pageDocument(const std::string& topic, const topic_board& board,
                                       size_t page, size_t end) const {
    // There is one slot per topic, so another page or end replaces it. set_page and resource_ready
    // empty it, as they change what a document holds without changing this pair.
    if (board.lastDocument && board.lastDocument->page == page && board.lastDocument->end == end)
        return board.lastDocument->packed;
    json document = m_page ? *m_page : first_page(topic);
    document["meetingId"] = topic;
    document["pageId"] = board.pageIds[page];
    document["pageNo"] = page + 1;
    document["pageSum"] = board.pageIds.size();
    // The content of the given page belongs to the first page only; later ones keep its other
    // fields but start out empty.
    if (page > 0) {
        document["bgColor"] = kNewPageBackground;
        document["widgets"] = json::array();
        document["strokes"] = json::array();
    }
    board.lastDocument = {page, end,
                          mardusk::whiteboard::service::compress_message(board.folds.fill(
                              std::move(document), page, end, board.readyResources))};
    return board.lastDocument->packed;
}

void board_memory::joined(const std::string& session, const std::string& topic) {
    // Replaces an earlier membership, so a session that joins again needs a new replay. A hold and
    // the sent count outlive both joining and leaving.
    m_members[session] = {topic, 0, false, 0, {}};
}

void board_memory::left(const std::string& session) {
    m_members.erase(session);
}

void board_memory::sendPage(const std::string& topic, const topic_board& board, size_t page,
                            size_t end, member& to, std::vector<std::string>& out) const {
    out.push_back(pageDocument(topic, board, page, end));
    to.page = page;
    // The ids describe the last page sent only. Those of all senders are collected, but due looks
    // them up just for the session's own actions.
    to.resent.clear();
    for (size_t i = 0; i < end; ++i) {
        const entry& action = board.log[i];
        // Actions folded before `end` are in the document already and would arrive twice.
        if (action.what != entry::kAction || action.page != page ||
            board.folds.folded_before(action.key, end))
            continue;
        out.push_back(action.data);
        if (!action.actionId.empty()) to.resent.insert(action.actionId);
    }
}

std::optional<std::vector<std::string>> board_memory::replay(const std::string& session) {
    const auto found = m_members.find(session);
    // A held session keeps its replay due: `replayed` stays false until a call after the hold
    // ends.
    if (found == m_members.end() || found->second.replayed || m_held.count(session))
        return std::nullopt;
    member& joined = found->second;
    const topic_board& topic = board(joined.topic);
    std::vector<std::string> all;
    sendPage(joined.topic, topic, topic.shown, topic.log.size(), joined, all);
    // The page just sent covers the log up to here, so due starts with the first entry after it.
    joined.next = topic.log.size();
    joined.replayed = true;
    m_sent[session] += all.size();
    return all;
}

std::vector<std::string> board_memory::due(const std::string& session) {
    std::vector<std::string> found;
    const auto joined = m_members.find(session);
    if (joined == m_members.end() || !joined->second.replayed || m_held.count(session))
        return found;
    member& to = joined->second;
    const topic_board& topic = board(to.topic);
    // Say the cursor is 4 and the log holds an action, a turn and an action at 4 to 6. The action
    // at 4 goes out if it is on the old page, the turn sends the new page from entries 0 to 4, and
    // the action at 6 is checked against that new page.
    for (size_t i = to.next; i < topic.log.size(); ++i) {
        const entry& action = topic.log[i];
        if (action.what == entry::kPageTurn) {
            sendPage(to.topic, topic, action.page, i, to, found);
        } else if (action.what == entry::kPageRequest) {
            if (action.from != session) found.push_back(action.data);
        } else if (action.page == to.page &&
                   (action.from != session || to.resent.count(action.actionId))) {
            // Its own actions are on its board already, unless its page was sent anew meanwhile.
            found.push_back(action.data);
        }
    }
    to.next = topic.log.size();
    m_sent[session] += found.size();
    return found;
}

void board_memory::hold(const std::string& session, bool held) {
    if (held)
        m_held.insert(session);
    else
        m_held.erase(session);
}

nlohmann::json board_memory::status() const {
    json actions = json::object();
    json shown = json::object();
    for (const auto& [topic, board] : m_boards) {
        actions[topic] = board.log.size();
        shown[topic] = {{"pageNo", board.shown + 1}, {"pageId", board.pageIds[board.shown]}};
    }
    json behind = json::array();
    for (const auto& [session, member] : m_members) {
        const auto board = m_boards.find(member.topic);
        const size_t size = board == m_boards.end() ? 0 : board->second.log.size();
        // A cursor short of the log's end counts even when the entries left are the session's own,
        // which due would skip.
        if (!member.replayed || member.next < size || m_held.count(session))
            behind.push_back(session);
    }
    return {{"actions", actions}, {"shown", shown}, {"behind", behind}, {"sent", m_sent}};
}

}  // namespace velorin_tools
