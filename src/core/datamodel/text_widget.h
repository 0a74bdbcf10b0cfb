#pragma once

#include "core/datamodel/markable_widget.h"

#include <string>

namespace VLCore::DataModel {

// A block of text; its colour texts are opaque to the model.
class TextWidget : public MarkableWidget {
public:
    int getModelType() const override { return kModelTextWidget; }
    bool fromJson(const JsonData& data) override;
    bool toJson(JsonData& out) override;

    std::string getText() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    std::string getTextColor() const { return m_textColor; }
    void setTextColor(std::string color) { m_textColor = std::move(color); }
    std::string getBgColor() const { return m_bgColor; }
    void setBgColor(std::string color) { m_bgColor = std::move(color); }
    int getFontSize() const { return m_fontSize; }
    void setFontSize(int fontSize) { m_fontSize = fontSize; }

private:
    std::string m_text;
    int m_fontSize = 0;
    std::string m_textColor;
    std::string m_bgColor;
};

}  // namespace VLCore::DataModel
