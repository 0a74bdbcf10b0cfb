#pragma once

#include "core/datamodel/base_model.h"
#include "core/datamodel/pen_style.h"
#include "core/datamodel/stylus_point.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace VLCore {
class Point;
}

namespace VLCore::DataModel {

// An ink stroke. It grows sample by sample on the thread that draws or replays it while the
// render thread reads it: every access to the points goes through lock()/unlock().
class Stroke : public BaseModel {
public:
    // Stylus samples closer than this to the previous one add nothing visible.
    static constexpr float kMinPointDistance = 2.0f;

    Stroke() = default;

    // lock/unlock take the stroke's mutex; the model's locked flag stays false.
    void lock() override { m_mutex.lock(); }
    void unlock() override { m_mutex.unlock(); }
    int getPageNumber() const override { return m_pageNumber; }
    void setPageNumber(int pageNumber) { m_pageNumber = pageNumber; }
    int getModelType() const override { return kModelStroke; }

    // Reads one element of a layer's "strokes". False only when "matrixData" has fewer than six
    // numbers; everything else was read by then.
    bool fromJson(const JsonData& data) override;
    // The same from the element in place: a page's document is read without copying each stroke.
    bool fromJson(const nlohmann::json& element);

    // Keeps every point; the change callback runs after the mutex is released.
    virtual void addPoint(const Point& point, bool last);
    // Drops points closer than kMinPointDistance to the last one, but for the stroke's end, which
    // says where the pen left and is kept unless it repeats the last point; the change callback
    // runs with the mutex held, so it must not lock this stroke.
    virtual void addPoint(const StylusPoint& point, bool last);
    // The points in order, each as addPoint takes it, with one change callback for them all.
    void addPoints(const std::vector<StylusPoint>& points, bool last);

    // Appends the points of a "pt" text ("x,y,p|x,y,p|"); no filter, no lock, no callback.
    void parsePoints(std::string_view text);

    void finish() { m_finished = true; }
    bool isFinished() const { return m_finished; }
    // Only between lock() and unlock().
    std::vector<StylusPoint>& getPoints() { return m_points; }
    // Safe without the lock, also from the change callback.
    int getPointCount() const { return m_pointCount.load(); }
    PenStyle& getPenStyle() { return m_penStyle; }
    void setPenStyle(const PenStyle& style) { m_penStyle = style; }
    uint32_t getOrder() const { return m_order; }
    void setOrder(uint32_t order) { m_order = order; }

private:
    void appendPoint(const StylusPoint& point);
    // Under the mutex: the point unless it lies closer than kMinPointDistance to the last; the
    // stroke's end only needs to lie apart from it.
    void appendFarEnough(const StylusPoint& point, bool end);
    // False, the transform unchanged, with fewer than six numbers.
    bool readMatrixData(const std::string& text);

    int m_pageNumber = 0;
    std::vector<StylusPoint> m_points;
    PenStyle m_penStyle;
    std::atomic<bool> m_finished{false};
    std::mutex m_mutex;
    uint32_t m_order = 0;
    std::atomic<int> m_pointCount{0};
};

}  // namespace VLCore::DataModel
