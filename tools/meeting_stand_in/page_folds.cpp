#include "page_folds.h"

#include "board_page.h"

#include <charconv>
#include <cmath>

namespace velorin_tools {

namespace {

using nlohmann::json;

constexpr int kDrawingPacket = 1;
constexpr int kWidgetPacket = 5;
constexpr int kEraserPacket = 15;
// Sample types of a stroke's samples.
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

}  // namespace

std::string page_folds::key_of(const json& action) {
    if (!action.is_object()) return "";
    const auto type = action.find("packetType");
    const std::string id = textAt(action, "_id");
    if (type == action.end() || !type->is_number_integer() || id.empty()) return "";
    return std::to_string(type->get<long long>()) + "/" + id;
}

namespace {

// The samples of a sequenced action's message, each read from its own JSON text; samples that
// are not readable are passed over.
std::vector<json> samplesOf(const json& action) {
    std::vector<json> samples;
    const auto data = action.find("data");
    if (data == action.end() || !data->is_array()) return samples;
    for (const json& packed : *data) {
        if (!packed.is_string()) continue;
        json sample = json::parse(packed.get_ref<const std::string&>(), nullptr, false);
        if (sample.is_object() && sample.value("type", json()).is_number_integer())
            samples.push_back(std::move(sample));
    }
    return samples;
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

}  // namespace

void page_folds::take(size_t place, size_t page, const json& action) {
    const std::string key = key_of(action);
    if (key.empty() || m_foldedAt.count(key)) return;
    switch (action["packetType"].get<long long>()) {
        case kDrawingPacket:
            takeStroke(place, page, key, action);
            break;
        case kEraserPacket:
            takeErasure(place, page, key, action);
            break;
        case kWidgetPacket:
            if (!isSet(action, "isFragment") && action.value("widgetType", json()).is_string())
                finish(key, {fold::kWidget, place, page, textAt(action, "targetId"), action});
            break;
        default:
            break;
    }
}

void page_folds::takeStroke(size_t place, size_t page, const std::string& key, const json& action) {
    auto stroke = m_underWay.find(key);
    if (!isSet(action, "isFragment")) {
        stroke = m_underWay.insert_or_assign(key, under_way{}).first;
        stroke->second.page = page;
        stroke->second.target = textAt(action, "targetId");
        stroke->second.stroke = {{"strokeId", textAt(action, "_id")},
                                 {"pt", ""},
                                 {"order", 0},
                                 {"pageNo", action.value("pageNo", json(0))},
                                 {"penStyle", action.value("penStyle", json::object())}};
    }
    // A fragment of a stroke whose beginning never came here is relayed as it is.
    if (stroke == m_underWay.end()) return;
    json& ink = stroke->second.stroke;
    std::string& points = ink["pt"].get_ref<std::string&>();
    for (const json& sample : samplesOf(action)) {
        const int type = sample["type"].get<int>();
        if (type == kSampleCancel) {
            // Withdrawn by its drawer: a board keeps such a stroke in its page's model but shows
            // it nowhere, which no document can say. Its messages go out as they are.
            m_underWay.erase(stroke);
            return;
        }
        // A board passes over samples of no known type.
        if (type < kSampleBegin || type > kSampleEnd) continue;
        const std::string point = textAt(sample, "data");
        const auto at = pointOf(point);
        if (!at) continue;
        std::optional<std::pair<float, float>>& last = stroke->second.lastPoint;
        const float dx = last ? at->first - last->first : 0;
        const float dy = last ? at->second - last->second : 0;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const bool kept =
            !last || distance >= kMinPointDistance || (type == kSampleEnd && distance > 0.0f);
        if (points.empty()) {
            const long long occurred = sample.value("occurTime", json(0)).is_number_integer()
                                           ? sample["occurTime"].get<long long>()
                                           : 0;
            ink["order"] = static_cast<uint32_t>(occurred + kOrderOffset);
        }
        if (kept) {
            points += point + "|";
            last = at;
        }
        if (type == kSampleEnd) {
            under_way done = std::move(stroke->second);
            m_underWay.erase(stroke);
            finish(key, {fold::kStroke, place, done.page, done.target, std::move(done.stroke)});
            return;
        }
    }
}

void page_folds::takeErasure(size_t place, size_t page, const std::string& key,
                             const json& action) {
    auto erasure = m_underWay.find(key);
    if (!isSet(action, "isFragment")) {
        erasure = m_underWay.insert_or_assign(key, under_way{}).first;
        erasure->second.page = page;
    }
    if (erasure == m_underWay.end()) return;
    const auto erased = action.find("erasingResult");
    if (erased != action.end() && erased->is_array())
        for (const json& id : *erased)
            if (id.is_string()) erasure->second.erased.push_back(id);
    // The pass is over with its message that announces nothing more.
    const auto more = action.find("hasMoreData");
    if (more == action.end() || !more->is_boolean() || more->get<bool>()) return;
    under_way done = std::move(erasure->second);
    m_underWay.erase(erasure);
    finish(key, {fold::kErasure, place, done.page, "", std::move(done.erased)});
}

void page_folds::finish(const std::string& key, fold done) {
    m_foldedAt[key] = done.place;
    m_folds.push_back(std::move(done));
}

bool page_folds::folded_before(const std::string& key, size_t end) const {
    const auto found = m_foldedAt.find(key);
    return found != m_foldedAt.end() && found->second < end;
}

void page_folds::fill(json& document, size_t page, size_t end,
                      const std::set<std::string>& ready) const {
    if (!document["strokes"].is_array()) document["strokes"] = json::array();
    if (!document["widgets"].is_array()) document["widgets"] = json::array();
    const std::string pageId = textAt(document, "pageId");
    for (const fold& done : m_folds) {
        // Folds are kept in relay order.
        if (done.place >= end) break;
        if (done.page != page) continue;
        switch (done.what) {
            case fold::kStroke: {
                // On the widget it was drawn on, else on the page.
                json* widget = findWidget(document, done.target);
                json& strokes = widget ? (*widget)["strokes"] : document["strokes"];
                if (!strokes.is_array()) strokes = json::array();
                strokes.push_back(done.value);
                break;
            }
            case fold::kErasure:
                eraseFrom(document, done.value.get<std::set<std::string>>());
                break;
            case fold::kWidget: {
                json widget = done.value;
                markReady(widget, ready);
                // On a widget of the page (a text block on a picture) or on the page itself.
                json* parent =
                    done.target == pageId ? nullptr : widgetIn(document["widgets"], done.target);
                place(parent ? (*parent)["widgets"] : document["widgets"], std::move(widget));
                break;
            }
        }
    }
    for (json& widget : document["widgets"])
        if (widget.is_object()) markReady(widget, ready);
}

}  // namespace velorin_tools
