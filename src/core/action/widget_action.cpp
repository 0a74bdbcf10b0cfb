/*
 * Carries a widget between its JSON form and the executor that places it. Received JSON becomes a
 * model through the page's widget factory, while a local model is adopted in initLocal. Either way
 * the widget ends up in m_widget, which toJson writes out and getWidget hands to the executor.
 */
#include "core/action/widget_action.h"

#include "core/action/base_executor.h"
#include "core/action/command_action_sender.h"
#include "core/action/widget_executor.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"

namespace VLCore {

WidgetAction::WidgetAction() {
    setPacketType(kPacketWidget);
    setExecutor(std::make_shared<WidgetExecutor>());
}

bool WidgetAction::fromJson(const JsonData& data) {
    BaseAction::fromJson(data);
    auto widget = DataModel::Page::makeWidget(data);
    // m_widget is assigned only after the widget has read its JSON, so a failed read leaves it as
    // it was, although the base header has been read by then.
    if (!widget || !widget->fromJson(data)) return false;
    m_widget = std::move(widget);
    return true;
}

JsonData WidgetAction::toJson() {
    JsonData json = BaseAction::toJson();
    if (m_widget) {
        json.value()["order"] = static_cast<unsigned>(m_widget->getOrder());
        m_widget->toJson(json);
    }
    return json;
}

bool WidgetAction::initLocal(std::shared_ptr<DataModel::BaseModel> target) {
    const bool result = BaseAction::initLocal(target);
    if (result && target) {
        setId(target->getId());
        if (auto widget = std::dynamic_pointer_cast<DataModel::BaseWidget>(target))
            m_widget = std::move(widget);
    }
    return result;
}

bool WidgetAction::execute() {
    return getExecutor() ? getExecutor()->execute() : false;
}

void WidgetAction::prepareSender() {
    bindSender(std::make_shared<CommandActionSender>());
}

bool WidgetAction::prepareExecutor() {
    return getExecutor() && getExecutor()->bind(this);
}

}  // namespace VLCore
