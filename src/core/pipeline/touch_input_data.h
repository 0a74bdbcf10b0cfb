#pragma once

#include "core/pipeline/base_data.h"
#include "core/point.h"

#include <cstdint>

namespace VLCore {

enum TouchEvent {
    kTouchBegin = 0,
    kTouchMove = 1,
    kTouchEnd = 2,
    kTouchCancel = 3,
    kTouchHover = 9,
    kTouchWheel = 10,
};

// Bits of the input source; the canvas also sends combinations (mouse with Ctrl, wheel).
enum TouchSource {
    kSourceStylus = 1,
    kSourceTouch = 2,
    kSourceLeftMouse = 4,
};

// One pointer sample from the canvas, x and y as fractions of the canvas size.
class TouchInputData : public BaseData {
public:
    TouchInputData() = default;

    void setId(int id) { m_id = id; }
    int getId() const { return m_id; }
    void setEvent(int event) { m_event = event; }
    int getEvent() const { return m_event; }
    void setTimestamp(int64_t timestamp) { m_timestamp = timestamp; }
    int64_t getTimestamp() const { return m_timestamp; }
    void setPoint(float x, float y, float pressure) { m_point = Point(x, y, pressure); }
    Point& getPoint() { return m_point; }
    const Point& getPoint() const { return m_point; }
    void setSource(int source) { m_source = source; }
    int getSource() const { return m_source; }
    void setDelta(double delta) { m_delta = delta; }
    double getDelta() const { return m_delta; }
    // Set once by the consumer that handled the sample; never cleared.
    void markConsumed() { m_consumed = true; }
    bool isConsumed() const { return m_consumed; }

    int getType() const override { return kDataTouchInput; }
    std::string toString() const override;

private:
    int m_id = 0;
    int m_event = 0;
    int64_t m_timestamp = 0;
    Point m_point;
    int m_source = 0;
    double m_delta = 0;
    bool m_consumed = false;
};

}  // namespace VLCore
