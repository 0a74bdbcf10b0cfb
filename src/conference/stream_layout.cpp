/*
 * Reads a file of length-prefixed JSON records into a map of layouts keyed by time and hands them
 * out as the time asked for advances. load_layout cuts the file into bodies; read_record takes the
 * canvas values from each, the latest record winning, and adds at most one layout. pick_layout
 * marks what it hands out, so its answer depends on the calls before it.
 */
#include "conference/stream_layout.h"

#include <nlohmann/json.hpp>

#include <QDebug>

#include <cstdlib>
#include <fstream>

namespace velorin::conference {

namespace {

constexpr int kLengthField = 8;

}  // namespace

void stream_layout::load_layout(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    while (file) {
        // The ninth byte stays zero and ends the text for atoi even when all eight read are
        // digits.
        char lengthField[kLengthField + 1] = {};
        file.read(lengthField, kLengthField);
        if (file.gcount() == 0) break;
        // Decimal text with leading blanks, as atoi reads it: "00000042" and "42      " alike.
        const int length = std::atoi(lengthField);
        // Text without a number reads as 0 and is refused here too, before anything is allocated
        // from it.
        if (length < 1 || length > kMaxRecord) {
            qWarning() << "layout record length out of range:" << length;
            break;
        }
        std::string body(static_cast<size_t>(length), '\0');
        file.read(body.data(), length);
        if (file.gcount() == 0) break;
        // At the end of the file fewer bytes may come than announced; read_record then judges the
        // shorter text.
        body.resize(static_cast<size_t>(file.gcount()));
        // The text ends at an earlier zero byte.
        body.resize(body.find('\0') == std::string::npos ? body.size() : body.find('\0'));
        if (!read_record(body)) {
            qWarning() << "malformed layout record";
            break;
        }
    }
}

bool stream_layout::read_record(const std::string& body) {
    try {
        const nlohmann::json record = nlohmann::json::parse(body);
        const int canvasWidth = record.at("canvasWidth").get<int>();
        const int canvasHeight = record.at("canvasHeight").get<int>();
        const int regionCount = record.at("regionCount").get<int>();
        const int64_t baseTime = record.at("baseTime").get<int64_t>();
        const std::string background = record.at("backgroundColor").get<std::string>();
        // Set only once all five values above were read, so a record lacking one changes none of
        // them. A fault among the regions below comes later: the canvas values stay, but no layout
        // is added.
        m_canvasWidth = canvasWidth;
        m_canvasHeight = canvasHeight;
        m_backgroundColor = background;
        m_baseTime = baseTime;
        // The count only tells whether there are regions; the list below takes as many as the
        // array holds.
        if (regionCount <= 0) return true;
        layout_regions list;
        for (const auto& entry : record.at("regions")) {
            layout_region region;
            region.main_layout = entry.at("mainLayout").get<int>();
            region.user = entry.at("uId").get<int64_t>();
            // Fractions of the canvas, truncated toward zero.
            region.x = static_cast<int>(canvasWidth * entry.at("xCoor").get<double>());
            // On a canvas 720 high, 0.334 gives 240.48 and so row 240.
            region.y = static_cast<int>(canvasHeight * entry.at("yCoor").get<double>());
            region.width = static_cast<int>(canvasWidth * entry.at("width").get<double>());
            region.height = static_cast<int>(canvasHeight * entry.at("height").get<double>());
            // Each region carries a time, and the last one's becomes the key of the whole list.
            list.time = entry.at("time").get<int>();
            list.regions.push_back(region);
        }
        // A time already present keeps the layout read first.
        m_layouts.emplace(list.time, std::move(list));
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// With layouts at 0, 5 and 10, calls with t = 7 give the one at 0, then the one at 5, and then
// that one again until t reaches 10.
const layout_regions* stream_layout::pick_layout(int t) {
    for (auto& [time, list] : m_layouts) {
        if (time > t) break;
        if (list.picked) continue;
        list.picked = true;
        // The pointer stays good while more records are loaded, as a std::map does not move its
        // entries on insertion.
        m_current = &list;
        return m_current;
    }
    return m_layouts.empty() ? nullptr : m_current;
}

}  // namespace velorin::conference
