/*
 * Carries a text block to and from JSON, the base class handling the shared fields before the
 * text's own are added.
 */
#include "core/datamodel/text_widget.h"

#include "core/json_data.h"

namespace VLCore::DataModel {

bool TextWidget::fromJson(const JsonData& data) {
    // When the base class refuses the data, the text fields keep their earlier values.
    if (!MarkableWidget::fromJson(data)) return false;
    m_textColor = data.getString("textColor");
    m_bgColor = data.getString("bgColor");
    m_fontSize = data.getInt("fontSize");
    m_text = data.getString("text");
    m_editStamp = editStampOf(data.value());
    return true;
}

bool TextWidget::toJson(JsonData& out) {
    MarkableWidget::toJson(out);
    nlohmann::json& object = out.value();
    object["textColor"] = m_textColor;
    object["bgColor"] = m_bgColor;
    object["fontSize"] = m_fontSize;
    object["text"] = m_text;
    writeEditStamp(object, m_editStamp);
    return true;
}

}  // namespace VLCore::DataModel
