#pragma once

#include "core/action/widget_action.h"

namespace VLCore::DataModel {
class TextWidget;
}

namespace VLCore {

// New content for an existing text block (text, colours, font size, bounds, order), carried
// whole in one message like a widget action.
class TextAction : public WidgetAction {
public:
    TextAction();

    // The header, then a text widget of id "widgetId" reading the whole object; false (and no
    // widget) when it refuses its JSON.
    bool fromJson(const JsonData& data) override;
    // The header, "widgetId", "order", then the text widget's own JSON.
    JsonData toJson() override;

    std::shared_ptr<DataModel::TextWidget> getTextWidget() const;
};

}  // namespace VLCore
