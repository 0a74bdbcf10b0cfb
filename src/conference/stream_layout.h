#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velorin::conference {

// One participant's part of the mixed stream's picture, in canvas pixels.
struct layout_region {
    int main_layout = 0;
    int64_t user = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// How the picture is divided from a time on.
struct layout_regions {
    int time = 0;
    bool picked = false;
    std::vector<layout_region> regions;
};

// The layouts of a mixed RTMP stream over time, read from its layout file: records of an 8-byte
// decimal length and a JSON object of at most kMaxRecord bytes.
class stream_layout {
public:
    // The body and the zero byte that ends it fill a 10240-byte record buffer at most.
    static constexpr int kMaxRecord = 10239;

    // Reads the records up to the end of the file. A malformed record (a length outside
    // 1..kMaxRecord, a body that is not the expected JSON) ends the reading; what was read before
    // stays. A missing file loads nothing.
    void load_layout(const std::string& path);

    // The first layout not picked yet whose time is at most t becomes current; else the current
    // one (null before any pick or without layouts).
    const layout_regions* pick_layout(int t);

    int canvas_width() const { return m_canvasWidth; }
    int canvas_height() const { return m_canvasHeight; }
    int64_t base_time() const { return m_baseTime; }
    const std::string& background_color() const { return m_backgroundColor; }
    const std::map<int, layout_regions>& layouts() const { return m_layouts; }

private:
    // False when the record is malformed.
    bool read_record(const std::string& body);

    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
    int64_t m_baseTime = 0;
    std::string m_backgroundColor;
    std::map<int, layout_regions> m_layouts;
    const layout_regions* m_current = nullptr;
};

}  // namespace velorin::conference
