#pragma once

#include "core/json_interop.h"

#include <string>
#include <string_view>

namespace VLCore::DataModel {

// The segment from a widget's top-left to its bottom-right corner after its transform: how the
// board JSON places widgets (read back with Matrix4::setFromSegments).
class MatrixData : public JsonInterop {
public:
    MatrixData() = default;
    MatrixData(const MatrixData&) = default;
    MatrixData& operator=(const MatrixData&) = default;
    ~MatrixData() = default;

    bool set(float x0, float y0, float x1, float y1);
    float getX0() const { return m_x0; }
    float getY0() const { return m_y0; }
    float getX1() const { return m_x1; }
    float getY1() const { return m_y1; }

    bool fromJson(const JsonData& data) override;
    // Writes the member "data": {"x0", "y0", "x1", "y1"}.
    bool toJson(nlohmann::json& out) override;
    // Reads the inner object's JSON text (not the wrapped text toString makes).
    bool fromString(const std::string& text) override;
    bool fromText(std::string_view text);
    std::string toString() override;

private:
    float m_x0 = 0.0f;
    float m_y0 = 0.0f;
    float m_x1 = 0.0f;
    float m_y1 = 0.0f;
};

}  // namespace VLCore::DataModel
