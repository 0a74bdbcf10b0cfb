#include "page_folds.h"

#include "board_page.h"
#include "core/action/compact_sample.h"
#include "core/datamodel/corners.h"
#include "core/datamodel/edit_stamp.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velorin_tools {

namespace {

using nlohmann::json;

// Codes of the other commands that change a page document.
constexpr int kTurnDocumentPage = 5;
constexpr int kChangeBackground = 7;
constexpr int kClearPage = 12;
// What a text edit gives its block; the block keeps the shift it was moved by, as a board's
// block does (see keepShift).
constexpr const char* kTextKeys[] = {"text", "textColor", "bgColor", "fontSize",
                                     "left", "top",       "width",   "height"};
// Sample types of a sequenced action's samples.
constexpr int kSampleBegin = 0;
constexpr int kSampleEnd = 2;
constexpr int kSampleCancel = 3;
// A drawing gesture stamps its stroke with its start in milliseconds since 1970 plus this, cut
// to 32 bits: the folded stroke carries the stamp its drawer's own stroke has.
constexpr long long kOrderOffset = 1197390080;
// A board leaves out a sample closer than this to the last point it kept, but for the stroke's
// end when it lies apart from that point: a folded stroke keeps the points that a board
// replaying it, and its drawer's own board, hold.
constexpr float kMinPointDistance = 2.0f;

bool isSet(const json& value, const char* key) {
    const auto found = value.find(key);
    return found != value.end() && found->is_boolean() && found->get<bool>();
}

// The packet type and id that name an action's messages (a text action has the id of the
// widget it changes); an action of one message, which a later one of the same id may follow, is
// named by its place too. Empty for a message without them.
std::string keyOf(size_t place, const json& action) {
    const auto type = action.find("packetType");
    const std::string id = textAt(action, "_id");
    if (type == action.end() || !type->is_number_integer() || id.empty()) return "";
    const long long packetType = type->get<long long>();
    const std::string key = std::to_string(packetType) + "/" + id;
    const bool sequenced =
        packetType == kDrawingPacket || packetType == kMovePacket || packetType == kEraserPacket;
    return sequenced ? key : key + "@" + std::to_string(place);
}

// One sample of a sequenced action's message: a stroke's point text or a move's placement.
struct sample {
    int type = 0;
    long long occurTime = 0;
    std::string point;
    json placement;
};

// The sample of that JSON text; none when it is not one. The text as peers write it is read
// without a JSON parse (see compact_sample.h): most of a stroke's samples come so.
std::optional<sample> sampleOf(const json& packed) {
    if (!packed.is_string()) return std::nullopt;
    const std::string& text = packed.get_ref<const std::string&>();
    VLCore::CompactSample compact;
    if (VLCore::readCompactSample(text, compact))
        return sample{static_cast<int>(compact.type), compact.occurTime, std::string(compact.data),
                      json()};
    json parsed = json::parse(text, nullptr, false);
    const auto type = parsed.is_object() ? parsed.find("type") : parsed.end();
    if (!parsed.is_object() || type == parsed.end() || !type->is_number_integer())
        return std::nullopt;
    const auto time = parsed.find("occurTime");
    sample read{type->get<int>(),
                time != parsed.end() && time->is_number_integer() ? time->get<long long>() : 0,
                textAt(parsed, "data"), json()};
    const auto data = parsed.find("data");
    if (data != parsed.end() && data->is_object()) read.placement = std::move(*data);
    return read;
}

// The samples of a sequenced action's message, in order; those that are not readable are
// passed over.
template <typename Visit>
void forEachSample(const json& action, Visit visit) {
    const auto data = action.find("data");
    if (data == action.end() || !data->is_array()) return;
    for (const json& packed : *data)
        if (auto read = sampleOf(packed))
            if (!visit(*read)) return;
}

// The x and y of a sample's "x,y,pressure" text; none when it does not start with two numbers.
// Read without the locale: a decimal comma would end the number at its point.
std::optional<std::pair<float, float>> pointOf(const std::string& text) {
    const char* const last = text.data() + text.size();
    float x = 0, y = 0;
    const auto first = std::from_chars(text.data(), last, x);
    if (first.ec != std::errc() || first.ptr == last || *first.ptr != ',') return std::nullopt;
    if (std::from_chars(first.ptr + 1, last, y).ec != std::errc()) return std::nullopt;
    return std::make_pair(x, y);
}

json* widgetIn(json& widgets, const std::string& id) {
    if (!widgets.is_array()) return nullptr;
    for (json& widget : widgets)
        if (widget.is_object() && textAt(widget, "_id") == id) return &widget;
    return nullptr;
}

// The widget of that id on the page or on one of its widgets.
json* findWidget(json& document, const std::string& id) {
    if (json* found = widgetIn(document["widgets"], id)) return found;
    for (json& widget : document["widgets"])
        if (widget.is_object() && widget.contains("widgets"))
            if (json* found = widgetIn(widget["widgets"], id)) return found;
    return nullptr;
}

// Puts the widget into the list, in place of one of the same id.
void place(json& widgets, json widget) {
    if (!widgets.is_array()) widgets = json::array();
    if (json* same = widgetIn(widgets, textAt(widget, "_id")))
        *same = std::move(widget);
    else
        widgets.push_back(std::move(widget));
}

void eraseFrom(json& holder, const std::set<std::string>& ids) {
    if (!holder.is_object()) return;
    const auto strokes = holder.find("strokes");
    if (strokes != holder.end() && strokes->is_array()) {
        json kept = json::array();
        for (json& stroke : *strokes)
            if (!stroke.is_object() || !ids.count(textAt(stroke, "strokeId")))
                kept.push_back(std::move(stroke));
        *strokes = std::move(kept);
    }
    const auto widgets = holder.find("widgets");
    if (widgets != holder.end() && widgets->is_array())
        for (json& widget : *widgets) eraseFrom(widget, ids);
}

void markReady(json& widget, const std::set<std::string>& ready) {
    const auto resource = widget.find("resourceInfo");
    if (resource != widget.end() && resource->is_object() &&
        ready.count(textAt(*resource, "resourceId")))
        (*resource)["resourceStatus"] = kResourceReady;
}

// Takes the widget of that id from the page and from the widgets on it.
void removeWidget(json& holder, const std::string& id) {
    const auto widgets = holder.find("widgets");
    if (widgets == holder.end() || !widgets->is_array()) return;
    json kept = json::array();
    for (json& widget : *widgets) {
        if (widget.is_object() && textAt(widget, "_id") == id) continue;
        if (widget.is_object()) removeWidget(widget, id);
        kept.push_back(std::move(widget));
    }
    *widgets = std::move(kept);
}

// A board reads a block's place as its bounds shifted to the corners of "matrixData". An edit
// gives the block new bounds and leaves the shift as it was on every board that runs it: the
// corners follow the bounds, or a board reading the page would show the block shifted by
// the distance between the old and the new bounds.
void keepShift(json& block, const json& before) {
    const auto number = [](const json& object, const char* key) -> std::optional<double> {
        const auto found = object.find(key);
        if (found == object.end() || !found->is_number()) return std::nullopt;
        return found->get<double>();
    };
    const auto corners = before.find("matrixData");
    if (corners == before.end() || !corners->is_object()) return;
    const auto x0 = number(*corners, "x0"), y0 = number(*corners, "y0");
    const auto oldLeft = number(before, "left"), oldTop = number(before, "top");
    const auto left = number(block, "left"), top = number(block, "top");
    const auto width = number(block, "width"), height = number(block, "height");
    if (!x0 || !y0 || !oldLeft || !oldTop || !left || !top || !width || !height) return;
    const double dx = *x0 - *oldLeft, dy = *y0 - *oldTop;
    block["matrixData"] = {{"x0", *left + dx},
                           {"y0", *top + dy},
                           {"x1", *left + *width + dx},
                           {"y1", *top + *height + dy}};
}

}  // namespace

std::string page_folds::take(size_t place, size_t page, const json& action) {
    if (!action.is_object()) return "";
    const std::string key = keyOf(place, action);
    if (key.empty() || m_foldedAt.count(key)) return key;
    switch (action["packetType"].get<long long>()) {
        case kDrawingPacket:
            takeStroke(place, page, key, action);
            break;
        case kEraserPacket:
            takeErasure(place, page, key, action);
            break;
        case kMovePacket:
            takeMove(place, page, key, action);
            break;
        case kWidgetPacket:
            if (!isSet(action, "isFragment") && action.value("widgetType", json()).is_string())
                finish(key, {fold::kWidget, place, page, textAt(action, "targetId"), action});
            break;
        case kTextPacket: {
            const std::string block = textAt(action, "widgetId");
            finish(key, {fold::kText, place, page, block.empty() ? textAt(action, "_id") : block,
                         action});
            break;
        }
        case kCommandPacket:
            takeCommand(place, page, key, action);
            break;
        default:
            break;
    }
    return key;
}

page_folds::under_way* page_folds::begin(size_t page, const std::string& key, const json& action) {
    auto found = m_underWay.find(key);
    if (!isSet(action, "isFragment")) {
        found = m_underWay.insert_or_assign(key, under_way{}).first;
        found->second.page = page;
        found->second.target = textAt(action, "targetId");
    }
    // A fragment of an action whose beginning never came here is relayed as it is.
    return found == m_underWay.end() ? nullptr : &found->second;
}

void page_folds::takeStroke(size_t place, size_t page, const std::string& key, const json& action) {
    under_way* const stroke = begin(page, key, action);
    if (!stroke) return;
    if (!isSet(action, "isFragment"))
        stroke->stroke = {{"strokeId", textAt(action, "_id")},
                          {"pt", ""},
                          {"order", 0},
                          {"pageNo", action.value("pageNo", json(0))},
                          {"penStyle", action.value("penStyle", json::object())}};
    json& ink = stroke->stroke;
    std::string& points = ink["pt"].get_ref<std::string&>();
    forEachSample(action, [&](const sample& read) {
        if (read.type == kSampleCancel) {
            // Withdrawn by its drawer: a board keeps such a stroke in its page's model but shows
            // it nowhere, which no document can say. Its messages go out as they are.
            m_underWay.erase(key);
            return false;
        }
        // A board passes over samples of no known type.
        if (read.type < kSampleBegin || read.type > kSampleEnd) return true;
        const auto at = pointOf(read.point);
        if (!at) return true;
        std::optional<std::pair<float, float>>& last = stroke->lastPoint;
        const float dx = last ? at->first - last->first : 0;
        const float dy = last ? at->second - last->second : 0;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const bool kept =
            !last || distance >= kMinPointDistance || (read.type == kSampleEnd && distance > 0.0f);
        if (points.empty()) ink["order"] = static_cast<uint32_t>(read.occurTime + kOrderOffset);
        if (kept) {
            points.append(read.point).push_back('|');
            last = at;
        }
        if (read.type != kSampleEnd) return true;
        under_way done = std::move(*stroke);
        m_underWay.erase(key);
        finish(key, {fold::kStroke, place, done.page, done.target, std::move(done.stroke)});
        return false;
    });
}

void page_folds::takeMove(size_t place, size_t page, const std::string& key, const json& action) {
    under_way* const move = begin(page, key, action);
    if (!move) return;
    forEachSample(action, [&](const sample& read) {
        if (read.type >= kSampleBegin && read.type <= kSampleEnd) {
            json placement = VLCore::DataModel::cornersOf(read.placement);
            if (!placement.is_null()) move->placement = std::move(placement);
        }
        // Withdrawn, a move leaves the widget where its last step put it, as on a board.
        if (read.type != kSampleEnd && read.type != kSampleCancel) return true;
        under_way done = std::move(*move);
        m_underWay.erase(key);
        finish(key, {fold::kPlacement, place, done.page, done.target, std::move(done.placement)});
        return false;
    });
}

void page_folds::takeErasure(size_t place, size_t page, const std::string& key,
                             const json& action) {
    under_way* const erasure = begin(page, key, action);
    if (!erasure) return;
    const auto erased = action.find("erasingResult");
    if (erased != action.end() && erased->is_array())
        for (const json& id : *erased)
            if (id.is_string()) erasure->erased.push_back(id);
    // The pass is over with its message that announces nothing more.
    const auto more = action.find("hasMoreData");
    if (more == action.end() || !more->is_boolean() || more->get<bool>()) return;
    under_way done = std::move(*erasure);
    m_underWay.erase(key);
    finish(key, {fold::kErasure, place, done.page, "", std::move(done.erased)});
}

void page_folds::takeCommand(size_t place, size_t page, const std::string& key,
                             const json& action) {
    const auto code = action.find("CommandCode");
    if (code == action.end() || !code->is_number_integer()) return;
    const std::string parameter = textAt(action, "CommandParameter");
    switch (code->get<long long>()) {
        case kRemoveWidgetCode:
            return finish(key, {fold::kRemoval, place, page, parameter, json()});
        case kClearPage:
            return finish(key, {fold::kClearing, place, page, "", json()});
        case kChangeBackground:
            return finish(key, {fold::kBackground, place, page, "", parameter});
        case kTurnDocumentPage: {
            int number = 0;
            const char* const last = parameter.data() + parameter.size();
            const auto read = std::from_chars(parameter.data(), last, number);
            if (read.ec != std::errc() || read.ptr != last) return;
            return finish(key,
                          {fold::kDocumentPage, place, page, textAt(action, "targetId"), number});
        }
        default:
            return;
    }
}

void page_folds::finish(const std::string& key, fold done) {
    m_foldedAt[key] = done.place;
    m_folds.push_back(std::move(done));
}

bool page_folds::folded_before(const std::string& key, size_t end) const {
    const auto found = m_foldedAt.find(key);
    return found != m_foldedAt.end() && found->second < end;
}

std::string page_folds::fill(json document, size_t page, size_t end,
                             const std::set<std::string>& ready) const {
    if (!document["strokes"].is_array()) document["strokes"] = json::array();
    if (!document["widgets"].is_array()) document["widgets"] = json::array();
    const std::string pageId = textAt(document, "pageId");
    // Ink folded on the page itself, written into the document's text as it stands.
    std::vector<const fold*> inked;
    for (const fold& done : m_folds) {
        // Folds are kept in relay order.
        if (done.place >= end) break;
        if (done.page != page) continue;
        json* const changed = done.what == fold::kPlacement || done.what == fold::kText ||
                                      done.what == fold::kDocumentPage
                                  ? findWidget(document, done.target)
                                  : nullptr;
        switch (done.what) {
            case fold::kStroke:
                // On the widget it was drawn on, else on the page.
                if (json* widget = findWidget(document, done.target)) {
                    json& strokes = (*widget)["strokes"];
                    if (!strokes.is_array()) strokes = json::array();
                    strokes.push_back(done.value);
                } else {
                    inked.push_back(&done);
                }
                break;
            case fold::kErasure: {
                const auto erased = done.value.get<std::set<std::string>>();
                eraseFrom(document, erased);
                inked.erase(
                    std::remove_if(inked.begin(), inked.end(),
                                   [&](const fold* stroke) {
                                       return erased.count(textAt(stroke->value, "strokeId"));
                                   }),
                    inked.end());
                break;
            }
            case fold::kWidget: {
                json widget = done.value;
                markReady(widget, ready);
                // On a widget of the page (a text block on a picture) or on the page itself.
                json* parent =
                    done.target == pageId ? nullptr : widgetIn(document["widgets"], done.target);
                place(parent ? (*parent)["widgets"] : document["widgets"], std::move(widget));
                break;
            }
            case fold::kPlacement:
                if (changed && !done.value.is_null()) (*changed)["matrixData"] = done.value;
                break;
            case fold::kText: {
                if (!changed) break;
                // The edit every board keeps of two made at once, whatever the relay order.
                const auto stamp = VLCore::DataModel::editStampOf(done.value);
                if (!VLCore::DataModel::supersedes(stamp, VLCore::DataModel::editStampOf(*changed)))
                    break;
                const json before = *changed;
                for (const char* key : kTextKeys) {
                    const auto value = done.value.find(key);
                    if (value != done.value.end()) (*changed)[key] = *value;
                }
                keepShift(*changed, before);
                VLCore::DataModel::writeEditStamp(*changed, stamp);
                break;
            }
            case fold::kDocumentPage:
                if (changed) (*changed)["currentPageNumber"] = done.value;
                break;
            case fold::kRemoval:
                removeWidget(document, done.target);
                break;
            case fold::kClearing:
                document["strokes"] = json::array();
                document["widgets"] = json::array();
                inked.clear();
                break;
            case fold::kBackground:
                document["bgColor"] = done.value;
                break;
        }
    }
    for (json& widget : document["widgets"])
        if (widget.is_object()) markReady(widget, ready);
    // The page's strokes go last: the strokes it had, then the ink folded on it.
    const json strokes = std::move(document["strokes"]);
    document.erase("strokes");
    std::string text = document.dump();
    text.pop_back();
    text += text.size() > 1 ? ",\"strokes\":[" : "\"strokes\":[";
    const auto add = [&text](const std::string& stroke) {
        if (text.back() != '[') text += ',';
        text += stroke;
    };
    for (const json& stroke : strokes) add(stroke.dump());
    for (const fold* stroke : inked) {
        if (stroke->text.empty()) stroke->text = stroke->value.dump();
        add(stroke->text);
    }
    return text += "]}";
}

}  // namespace velorin_tools
