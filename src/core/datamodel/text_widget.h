#pragma once

#include "core/datamodel/edit_stamp.h"
#include "core/datamodel/markable_widget.h"

#include <mutex>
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
    // The stamp of the edit whose content the block holds; unset for a block never edited, or
    // edited only by boards that stamp nothing.
    const EditStamp& getEditStamp() const { return m_editStamp; }
    void setEditStamp(EditStamp stamp) { m_editStamp = std::move(stamp); }
    // Held while an edit is weighed against the stamp and shown: an edit made here (GUI thread)
    // and a received one (executor thread) never interleave.
    std::mutex& editLock() const { return m_editLock; }

private:
    std::string m_text;
    int m_fontSize = 0;
    std::string m_textColor;
    std::string m_bgColor;
    EditStamp m_editStamp;
    mutable std::mutex m_editLock;
};

}  // namespace VLCore::DataModel
