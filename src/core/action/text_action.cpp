/*
 * Carries a text widget inside an action: the constructor ties it to TextExecutor, fromJson builds
 * the widget from the message, and toJson writes it back.
 */
#include "core/action/text_action.h"

#include "core/action/text_executor.h"
#include "core/datamodel/text_widget.h"

namespace VLCore {

TextAction::TextAction() {
    setPacketType(kPacketText);
    setExecutor(std::make_shared<TextExecutor>());
}

bool TextAction::fromJson(const JsonData& data) {
    BaseAction::fromJson(data);
    auto widget = std::make_shared<DataModel::TextWidget>();
    widget->setId(Guid(data.getString("widgetId")));
    if (!widget->fromJson(data)) return false;
    setWidget(std::move(widget));
    return true;
}

JsonData TextAction::toJson() {
    JsonData json = BaseAction::toJson();
    // Without a widget only the header is written.
    if (const auto widget = getWidget()) {
        json.value()["widgetId"] = widget->getId().str();
        json.value()["order"] = static_cast<unsigned>(widget->getOrder());
        widget->toJson(json);
    }
    return json;
}

std::shared_ptr<DataModel::TextWidget> TextAction::getTextWidget() const {
    // Null when there is no widget or it is of another type; TextExecutor::apply then finishes
    // without changing anything.
    return std::dynamic_pointer_cast<DataModel::TextWidget>(getWidget());
}

}  // namespace VLCore
