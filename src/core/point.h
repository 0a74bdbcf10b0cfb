#pragma once

#include "core/json_interop.h"

#include <string_view>

namespace VLCore {

// An input sample in board coordinates; mouse input carries pressure 0.5.
class Point final : public JsonInterop {
public:
    Point() = default;
    Point(float x, float y) : m_x(x), m_y(y) {}
    Point(float x, float y, float pressure) : m_x(x), m_y(y), m_pressure(pressure) {}
    Point(const Point&) = default;
    Point& operator=(const Point&) = default;
    ~Point() = default;

    float getX() const { return m_x; }
    float getY() const { return m_y; }
    float getPressure() const { return m_pressure; }
    void setX(float x) { m_x = x; }
    void setY(float y) { m_y = y; }

    // Reads "x" and "y"; the pressure is kept.
    bool fromJson(const JsonData& data) override;
    // Writes "data": "x,y" with six decimals each; the pressure is not written.
    bool toJson(nlohmann::json& out) override;
    // "x,y[,...]": false with fewer than two parts; a part without a number raises
    // std::invalid_argument, an out-of-range one std::out_of_range.
    bool fromString(const std::string& text) override;
    // The same, read in place.
    bool fromText(std::string_view text);
    // "x, y\tf:pressure"
    std::string toString() override;

private:
    float m_x = 0;
    float m_y = 0;
    float m_pressure = 0;
};

}  // namespace VLCore
