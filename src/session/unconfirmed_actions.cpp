#include "session/unconfirmed_actions.h"

#include "core/action/base_action.h"
#include "core/action/command_action.h"
#include "core/datamodel/corners.h"
#include "core/number_text.h"
#include "session/message_codec.h"

#include <algorithm>
#include <cmath>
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

// The widgets a page document holds, by id, on the page itself and on its widgets.
void collectWidgets(const json& value, std::map<std::string, const json*>& widgetsById) {
    if (!value.is_object()) return;
    const auto widgets = value.find("widgets");
    if (widgets == value.end() || !widgets->is_array()) return;
    for (const auto& widget : *widgets) {
        if (!widget.is_object()) continue;
        const auto id = widget.find("_id");
        if (id != widget.end() && id->is_string()) widgetsById[id->get<std::string>()] = &widget;
        collectWidgets(widget, widgetsById);
    }
}

// What a text edit gives its block; its place on the page is a move's, not an edit's.
constexpr const char* kEditedKeys[] = {"text", "textColor", "bgColor", "fontSize",
                                       "left", "top",       "width",   "height"};

bool editsText(const json& action) {
    return numberAt(action, "packetType") == VLCore::kPacketText && !flagAt(action, "isFragment");
}

// The block a text edit changes: a board reads "widgetId".
std::string blockOf(const json& edit) {
    const std::string block = textAt(edit, "widgetId");
    return block.empty() ? textAt(edit, "_id") : block;
}

json editedContent(const json& edit) {
    json content = json::object();
    for (const char* key : kEditedKeys) {
        const auto value = edit.find(key);
        if (value != edit.end()) content[key] = *value;
    }
    return content;
}

// Whether the block shows all an edit gave it. Numbers compare by value, whole or not.
bool shows(const json& block, const json& content) {
    for (const auto& [key, value] : content.items()) {
        const auto shown = block.find(key);
        if (shown == block.end() || *shown != value) return false;
    }
    return true;
}

// A widget placed on the board, as opposed to a later change of one.
bool placesWidget(const json& action) {
    const auto type = action.find("widgetType");
    return numberAt(action, "packetType") == VLCore::kPacketWidget &&
           !flagAt(action, "isFragment") && type != action.end() && type->is_string();
}

// A move: samples of its widget's corners, in messages that share the move's id.
bool movesWidget(const json& action) {
    return numberAt(action, "packetType") == VLCore::kPacketManipulation;
}

constexpr const char* kCornerKeys[] = {"x0", "y0", "x1", "y1"};

// The corners a move's message gives its widget, sample by sample: each sample is a JSON text
// whose "data" holds them, as an object or as a text of its own. Unreadable samples are passed
// over.
std::vector<json> sampleCorners(const json& action) {
    std::vector<json> read;
    const auto data = action.find("data");
    if (data == action.end() || !data->is_array()) return read;
    for (const auto& packed : *data) {
        if (!packed.is_string()) continue;
        const json sample = json::parse(packed.get_ref<const std::string&>(), nullptr, false);
        if (!sample.is_object() || !sample.contains("data")) continue;
        const json& placed = sample["data"];
        json corners = VLCore::DataModel::cornersOf(
            placed.is_string() ? json::parse(placed.get_ref<const std::string&>(), nullptr, false)
                               : placed);
        if (!corners.is_null()) read.push_back(std::move(corners));
    }
    return read;
}

// Where a page shows a widget: its "matrixData", or its bounds when it has none.
json shownCorners(const json& widget) {
    json corners = VLCore::DataModel::cornersOf(widget.value("matrixData", json()));
    if (!corners.is_null()) return corners;
    const json bounds = VLCore::DataModel::cornersOf({{"x0", widget.value("left", json())},
                                                      {"y0", widget.value("top", json())},
                                                      {"x1", widget.value("width", json())},
                                                      {"y1", widget.value("height", json())}});
    if (bounds.is_null()) return bounds;
    return {{"x0", bounds["x0"]},
            {"y0", bounds["y0"]},
            {"x1", bounds["x0"].get<double>() + bounds["x1"].get<double>()},
            {"y1", bounds["y0"].get<double>() + bounds["y1"].get<double>()}};
}

// Closer than this in each corner is one place: a board works its corners out in single
// precision, from a transform rebuilt from other corners.
constexpr double kSamePlace = 0.5;

bool samePlace(const json& a, const json& b) {
    if (a.is_null() || b.is_null()) return false;
    for (const char* key : kCornerKeys)
        if (std::fabs(a[key].get<double>() - b[key].get<double>()) > kSamePlace) return false;
    return true;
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
    const bool edits = editsText(action);
    const bool moves = movesWidget(action);
    if (entry.packetType != VLCore::kPacketDrawing && entry.packetType != VLCore::kPacketEraser &&
        !entry.clears && !placesWidget(action) && !edits && !moves && entry.requestedPage <= 0)
        return;
    entry.id = edits ? blockOf(action) : textAt(action, "_id");
    if (edits) {
        forget(entry.id, VLCore::kPacketText);
        entry.edited = editedContent(action);
        entry.stamp = VLCore::DataModel::editStampOf(action);
    }
    entry.pageId = textAt(action, "pageId");
    entry.fragment = flagAt(action, "isFragment");
    if (entry.packetType == VLCore::kPacketEraser) collectStrings(action, entry.named);
    if (moves) {
        entry.widget = textAt(action, "targetId");
        const std::vector<json> corners = sampleCorners(action);
        if (!corners.empty()) {
            entry.firstCorners = corners.front();
            entry.lastCorners = corners.back();
        }
    }
    entry.frame = frame;
    m_bytes += frame.size();
    m_frames.push_back(std::move(entry));
    while (m_bytes > m_maxBytes && !m_frames.empty()) forget_oldest();
}

void unconfirmed_actions::hear(const json& action) {
    if (!action.is_object()) return;
    if (movesWidget(action)) {
        const std::string widget = textAt(action, "targetId");
        for (auto& frame : m_frames)
            if (frame.packetType == VLCore::kPacketManipulation && frame.widget == widget)
                frame.overtaken = true;
        return;
    }
    if (!editsText(action)) return;
    const std::string block = blockOf(action);
    const VLCore::DataModel::EditStamp stamp = VLCore::DataModel::editStampOf(action);
    for (auto& frame : m_frames)
        if (frame.packetType == VLCore::kPacketText && frame.id == block &&
            VLCore::DataModel::supersedes(stamp, frame.stamp))
            frame.overtaken = true;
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
    std::map<std::string, const json*> widgets;
    collectWidgets(page, widgets);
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
    // Of each widget, the corners its kept moves end at, in order, and where the page shows it:
    // a move ending where a later one of ours shows the widget was read before that one.
    std::map<std::string, std::vector<json>> moveEnds;
    std::map<std::string, json> movedTo;
    std::map<std::string, size_t> shownByMove;
    for (const auto& frame : m_frames) {
        if (frame.packetType != VLCore::kPacketManipulation || frame.pageId != pageId) continue;
        if (!frame.fragment)
            moveEnds[frame.widget].push_back(frame.lastCorners);
        else if (!moveEnds[frame.widget].empty() && !frame.lastCorners.is_null())
            moveEnds[frame.widget].back() = frame.lastCorners;
    }
    for (auto& [widget, ends] : moveEnds) {
        const auto shown = widgets.find(widget);
        if (shown == widgets.end()) continue;
        movedTo[widget] = shownCorners(*shown->second);
        for (size_t n = ends.size(); n-- > 0;)
            if (samePlace(ends[n], movedTo[widget])) {
                shownByMove[widget] = n + 1;
                break;
            }
    }
    std::map<std::string, size_t> movesJudged;
    enum class verdict { keep, again, settled };
    // By id and packet type: a text edit bears the id of the block it changes.
    std::map<std::pair<std::string, int>, verdict> verdicts;
    // A block gone from the page was removed by someone, or its placement, lost too, leaves again:
    // an edit written before that, lost or not, met a service without the block and follows it.
    // A block the page shows otherwise keeps someone else's edit when this board heard one every
    // board keeps over ours, or when the page shows one; else the service never read ours, which
    // is sent again. A block whose edits bear no stamp (a board that stamps none) cannot tell an
    // edit made there while we were away from the content ours replaced: ours, certainly made and
    // otherwise certainly lost, is sent again.
    const auto judgeEdit = [&](const written& edit) {
        const auto block = widgets.find(edit.id);
        if (block == widgets.end()) {
            const auto placement = verdicts.find({edit.id, VLCore::kPacketWidget});
            if (placement != verdicts.end() && placement->second == verdict::again)
                return verdict::again;
            return edit.lost ? verdict::settled : verdict::keep;
        }
        if (shows(*block->second, edit.edited)) return verdict::settled;
        if (!edit.lost) return verdict::keep;
        const VLCore::DataModel::EditStamp shown = VLCore::DataModel::editStampOf(*block->second);
        if (edit.overtaken || (shown.isSet() && VLCore::DataModel::supersedes(shown, edit.stamp)))
            return verdict::settled;
        return verdict::again;
    };
    // A move the page shows, or one before it, was read. One the page does not show, lost and
    // not overtaken by a move heard since, leaves again if the page shows the widget where the
    // move took it from (where the move before it, sent again, leaves it): nobody moved it
    // since. Elsewhere someone did, and theirs stands. A widget gone from the page was removed
    // by someone, or its placement, lost too, leaves again and the move follows it.
    const auto judgeMove = [&](const written& move) {
        const size_t order = ++movesJudged[move.widget];
        if (!movedTo.count(move.widget)) {
            const auto placement = verdicts.find({move.widget, VLCore::kPacketWidget});
            if (placement == verdicts.end() || placement->second != verdict::again)
                return move.lost ? verdict::settled : verdict::keep;
            movedTo[move.widget] = moveEnds[move.widget][order - 1];
            return verdict::again;
        }
        if (order <= shownByMove[move.widget] || move.overtaken) return verdict::settled;
        if (!move.lost) return verdict::keep;
        if (!samePlace(move.firstCorners, movedTo[move.widget])) {
            m_movesGivenUp = true;
            return verdict::settled;
        }
        movedTo[move.widget] = moveEnds[move.widget][order - 1];
        return verdict::again;
    };
    const auto judge = [&](const written& head) {
        if (head.packetType == VLCore::kPacketDrawing) {
            if (held.count(head.id)) return verdict::settled;
            if (!head.lost) return verdict::keep;
            return withdrawn.count(head.id) || erased(head.id) ? verdict::settled : verdict::again;
        }
        if (head.packetType == VLCore::kPacketWidget) {
            if (widgets.count(head.id)) return verdict::settled;
            return head.lost ? verdict::again : verdict::keep;
        }
        if (head.packetType == VLCore::kPacketText) return judgeEdit(head);
        if (head.packetType == VLCore::kPacketManipulation) return judgeMove(head);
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
            const std::pair<std::string, int> key{frame.id, frame.packetType};
            if (!frame.fragment)
                decided = verdicts[key] = judge(frame);
            else if (const auto found = verdicts.find(key); found != verdicts.end())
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

bool unconfirmed_actions::take_moves_given_up() {
    return std::exchange(m_movesGivenUp, false);
}

void unconfirmed_actions::clear() {
    m_frames.clear();
    m_awaiting.clear();
    m_bytes = 0;
    m_forgotten = false;
    m_movesGivenUp = false;
}

}  // namespace mardusk::whiteboard::service
