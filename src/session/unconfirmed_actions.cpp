#include "session/unconfirmed_actions.h"

#include "core/action/base_action.h"
#include "core/action/command_action.h"
#include "core/number_text.h"
#include "session/message_codec.h"

#include <algorithm>
#include <map>
#include <utility>

namespace mardusk::whiteboard::service {
namespace {

using nlohmann::json;

std::string textAt(const json& value, const char* key) {
    const auto found = value.find(key);
    return found != value.end() && found->is_string() ? found->get<std::string>() : "";
}

bool flagAt(const json& value, const char* key) {
    const auto found = value.find(key);
    return found != value.end() && found->is_boolean() && found->get<bool>();
}

int numberAt(const json& value, const char* key) {
    const auto found = value.find(key);
    return found != value.end() && found->is_number_integer() ? found->get<int>() : 0;
}

// Every string of an action, at any depth: among an eraser's, the ids of what it erased.
void collectStrings(const json& value, std::set<std::string>& strings) {
    if (value.is_string())
        strings.insert(value.get<std::string>());
    else if (value.is_structured())
        for (const auto& item : value) collectStrings(item, strings);
}

// The strokes a page document holds, on the page itself and on its widgets.
void collectStrokeIds(const json& value, std::set<std::string>& ids) {
    if (value.is_object()) {
        const auto id = value.find("strokeId");
        if (id != value.end() && id->is_string()) ids.insert(id->get<std::string>());
    }
    if (value.is_structured())
        for (const auto& item : value) collectStrokeIds(item, ids);
}

// The widgets a page document holds, on the page itself and on its widgets.
void collectWidgetIds(const json& value, std::set<std::string>& ids) {
    if (!value.is_object()) return;
    const auto widgets = value.find("widgets");
    if (widgets == value.end() || !widgets->is_array()) return;
    for (const auto& widget : *widgets) {
        if (!widget.is_object()) continue;
        const auto id = widget.find("_id");
        if (id != widget.end() && id->is_string()) ids.insert(id->get<std::string>());
        collectWidgetIds(widget, ids);
    }
}

// A widget placed on the board, as opposed to a later change of one.
bool placesWidget(const json& action) {
    const auto type = action.find("widgetType");
    return numberAt(action, "packetType") == VLCore::kPacketWidget &&
           !flagAt(action, "isFragment") && type != action.end() && type->is_string();
}

}  // namespace

json action_of_frame(const std::string& frame) {
    const json value = json::parse(frame, nullptr, false);
    if (!value.is_object()) return json::value_t::discarded;
    const auto params = value.find("params");
    if (params == value.end() || !params->is_array() || params->size() < 3 ||
        !(*params)[2].is_string())
        return json::value_t::discarded;
    try {
        return json::parse(decompress_message((*params)[2].get<std::string>()), nullptr, false);
    } catch (const std::exception&) {
        return json::value_t::discarded;
    }
}

unconfirmed_actions::unconfirmed_actions(size_t maxBytes) : m_maxBytes(maxBytes) {}

void unconfirmed_actions::add(const std::string& frame) {
    const json action = action_of_frame(frame);
    if (!action.is_object()) return;
    written entry;
    entry.packetType = numberAt(action, "packetType");
    const int command =
        entry.packetType == VLCore::kPacketCommand ? numberAt(action, "CommandCode") : 0;
    entry.clears = command == VLCore::kCommandClearPage;
    // A request for no page turns nothing: there is nothing to settle.
    if (command == VLCore::kCommandPageChange)
        entry.requestedPage = VLCore::leadingInt(textAt(action, "CommandParameter"));
    if (entry.packetType != VLCore::kPacketDrawing && entry.packetType != VLCore::kPacketEraser &&
        !entry.clears && !placesWidget(action) && entry.requestedPage <= 0)
        return;
    entry.id = textAt(action, "_id");
    entry.pageId = textAt(action, "pageId");
    entry.fragment = flagAt(action, "isFragment");
    if (entry.packetType == VLCore::kPacketEraser) collectStrings(action, entry.named);
    entry.frame = frame;
    m_bytes += frame.size();
    m_frames.push_back(std::move(entry));
    while (m_bytes > m_maxBytes && !m_frames.empty()) forget_oldest();
}

void unconfirmed_actions::forget_oldest() {
    // By whole actions: a tail kept without its head could never be sent again.
    const std::string id = m_frames.front().id;
    m_awaiting.erase(id);
    do {
        m_bytes -= m_frames.front().frame.size();
        m_frames.pop_front();
    } while (!m_frames.empty() && m_frames.front().fragment && m_frames.front().id == id);
    for (auto frame = m_frames.begin(); frame != m_frames.end();) {
        if (frame->fragment && frame->id == id) {
            m_bytes -= frame->frame.size();
            frame = m_frames.erase(frame);
        } else {
            ++frame;
        }
    }
    m_forgotten = true;
}

void unconfirmed_actions::mark_lost(const std::vector<std::string>& unwritten) {
    const std::set<std::string> never(unwritten.begin(), unwritten.end());
    for (auto frame = m_frames.begin(); frame != m_frames.end();) {
        if (never.count(frame->frame)) {
            m_bytes -= frame->frame.size();
            frame = m_frames.erase(frame);
        } else {
            frame->lost = true;
            if (!frame->fragment) m_awaiting.insert(frame->id);
            ++frame;
        }
    }
}

bool unconfirmed_actions::adopt(const std::string& frame, const std::string& id, bool fragment) {
    if (!fragment || !m_awaiting.count(id)) return false;
    const auto head = std::find_if(m_frames.begin(), m_frames.end(), [&](const written& held) {
        return !held.fragment && held.id == id;
    });
    if (head == m_frames.end()) return false;
    written later = *head;
    later.frame = frame;
    later.fragment = true;
    later.lost = true;
    m_bytes += frame.size();
    m_frames.push_back(std::move(later));
    return true;
}

void unconfirmed_actions::forget(const std::string& id, int packetType) {
    for (auto frame = m_frames.begin(); frame != m_frames.end();) {
        if (frame->id == id && frame->packetType == packetType) {
            m_awaiting.erase(id);
            m_bytes -= frame->frame.size();
            frame = m_frames.erase(frame);
        } else {
            ++frame;
        }
    }
}

std::vector<std::string> unconfirmed_actions::reconcile(
    const json& page, const std::function<bool(const std::string&)>& erased) {
    const std::string pageId = textAt(page, "pageId");
    const int pageNo = numberAt(page, "pageNo");
    std::set<std::string> held;
    collectStrokeIds(page, held);
    std::set<std::string> placed;
    collectWidgetIds(page, placed);
    // Taken away by a later action of this board: by an erasure or by clearing the page.
    std::set<std::string> withdrawn;
    {
        std::set<std::string> named;
        bool cleared = false;
        for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
            if (frame->pageId != pageId) continue;
            if (frame->packetType == VLCore::kPacketEraser)
                named.insert(frame->named.begin(), frame->named.end());
            else if (frame->clears)
                cleared = true;
            else if (cleared || named.count(frame->id))
                withdrawn.insert(frame->id);
        }
    }
    enum class verdict { keep, again, settled };
    std::map<std::string, verdict> verdicts;
    const auto judge = [&](const written& head) {
        if (head.packetType == VLCore::kPacketDrawing) {
            if (held.count(head.id)) return verdict::settled;
            if (!head.lost) return verdict::keep;
            return withdrawn.count(head.id) || erased(head.id) ? verdict::settled : verdict::again;
        }
        if (head.packetType == VLCore::kPacketWidget) {
            if (placed.count(head.id)) return verdict::settled;
            return head.lost ? verdict::again : verdict::keep;
        }
        if (head.packetType == VLCore::kPacketEraser) {
            bool targetHeld = false;
            for (const auto& name : head.named) targetHeld = targetHeld || held.count(name);
            if (!targetHeld) return verdict::settled;
            return head.lost ? verdict::again : verdict::keep;
        }
        return verdict::settled;
    };
    // Any page settles a page request but the one it was made on, unless that is the page asked
    // for: a request for the page shown turns nothing and is not to leave again.
    const auto judgeRequest = [&](const written& request) {
        if (request.requestedPage == pageNo || request.pageId != pageId) return verdict::settled;
        return request.lost ? verdict::again : verdict::keep;
    };
    std::vector<std::string> again;
    std::deque<written> kept;
    for (auto& frame : m_frames) {
        verdict decided = verdict::keep;
        if (frame.requestedPage > 0) {
            decided = judgeRequest(frame);
        } else if (frame.pageId == pageId) {
            if (!frame.fragment)
                decided = verdicts[frame.id] = judge(frame);
            else if (const auto found = verdicts.find(frame.id); found != verdicts.end())
                decided = found->second;
            else
                // Its head was settled by an earlier page: so is it.
                decided = verdict::settled;
        }
        if (decided != verdict::keep) m_awaiting.erase(frame.id);
        if (decided == verdict::again) again.push_back(std::move(frame.frame));
        if (decided == verdict::keep) {
            kept.push_back(std::move(frame));
        } else {
            m_bytes -= decided == verdict::again ? again.back().size() : frame.frame.size();
        }
    }
    m_frames = std::move(kept);
    return again;
}

bool unconfirmed_actions::take_forgotten() {
    return std::exchange(m_forgotten, false);
}

void unconfirmed_actions::clear() {
    m_frames.clear();
    m_awaiting.clear();
    m_bytes = 0;
    m_forgotten = false;
}

}  // namespace mardusk::whiteboard::service
