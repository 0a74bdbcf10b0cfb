#pragma once

#include "core/json_interop.h"

#include <string>
#include <string_view>

namespace VLCore::DataModel {

// One ink sample in the coordinates of the page or widget that holds the stroke.
class StylusPoint final : public JsonInterop {
public:
    StylusPoint() = default;
    StylusPoint(float x, float y, float pressure) : m_x(x), m_y(y), m_pressure(pressure) {}
    StylusPoint(const StylusPoint&) = default;
    StylusPoint& operator=(const StylusPoint&) = default;
    ~StylusPoint() = default;

    float& x() { return m_x; }
    float& y() { return m_y; }
    float x() const { return m_x; }
    float y() const { return m_y; }
    float getPressure() const { return m_pressure; }
    void setX(float x) { m_x = x; }
    void setY(float y) { m_y = y; }
    void setPressure(float pressure) { m_pressure = pressure; }

    // In the plane: the pressure plays no part.
    float distanceTo(const StylusPoint& other) const;

    // "x", "y", "pressure" through at(): a missing key raises the library's out_of_range 403.
    bool fromJson(const JsonData& data) override;
    // Writes "data": the text form.
    bool toJson(nlohmann::json& out) override;
    // "x,y,pressure[,...]": false with fewer than three parts; bad numbers raise the stof errors.
    bool fromString(const std::string& text) override;
    // The same, read in place.
    bool fromText(std::string_view text);
    std::string toString() override;

    bool operator==(const StylusPoint& other) const {
        return m_x == other.m_x && m_y == other.m_y && m_pressure == other.m_pressure;
    }

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_pressure = 0.0f;
};

}  // namespace VLCore::DataModel
