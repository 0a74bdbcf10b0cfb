#pragma once

#include "core/json_interop.h"

#include <string>

namespace VLCore::DataModel {

// How a stroke is drawn. The colour text is "#AARRGGBB"; the float components follow it.
class PenStyle : public JsonInterop {
public:
    // Every peer writes this pen type; the one read is kept only for local use.
    static constexpr int kWrittenPenType = 6;

    PenStyle() = default;
    // Reads "strokeThickness", "strokeColor" and "penType" with at(): a missing key raises the
    // library's out_of_range 403.
    explicit PenStyle(const nlohmann::json& object);
    PenStyle(const PenStyle&) = default;
    PenStyle& operator=(const PenStyle&) = default;
    ~PenStyle() = default;

    bool fromJson(const JsonData& data) override;
    // Writes the member "penStyle".
    bool toJson(nlohmann::json& out) override;
    // Reads the inner object's JSON text (not the wrapped text toString makes).
    bool fromString(const std::string& text) override;
    std::string toString() override;

    float getStrokeThickness() const { return m_strokeThickness; }
    void setStrokeThickness(float thickness) { m_strokeThickness = thickness; }
    const std::string& getStrokeColor() const { return m_strokeColor; }
    // A text that does not scan as "#AARRGGBB" is stored but leaves the components unchanged.
    void setStrokeColor(const std::string& color);
    int getPenType() const { return m_penType; }
    void setPenType(int penType) { m_penType = penType; }

    float getRed() const { return m_red; }
    float getGreen() const { return m_green; }
    float getBlue() const { return m_blue; }
    float getAlpha() const { return m_alpha; }

private:
    void deriveComponents();

    float m_strokeThickness = 3.0f;
    std::string m_strokeColor = "#ff000000";
    int m_penType = 0;
    float m_red = 0.0f;
    float m_green = 0.0f;
    float m_blue = 0.0f;
    float m_alpha = 1.0f;
};

}  // namespace VLCore::DataModel
