#pragma once

#include "core/action/base_action.h"

namespace VLCore::DataModel {
class BaseWidget;
}

namespace VLCore {

// A widget placed on a page (image, office document, live video, text block), carried whole in
// one message whose id is the widget's. The text action shares its road.
class WidgetAction : public BaseAction {
public:
    WidgetAction();

    // The header, then the widget of "widgetType" reading the whole object; false (and no
    // widget) for an unknown type or a widget that refuses its JSON.
    bool fromJson(const JsonData& data) override;
    // The header, "order", then the widget's own JSON.
    JsonData toJson() override;
    bool fromString(const std::string&) override { return true; }
    std::string toString() override { return std::string(); }
    // The base header; the action takes the model's id, and the model when it is a widget.
    bool initLocal(std::shared_ptr<DataModel::BaseModel> target) override;
    // False without an executor.
    bool execute() override;
    void prepareSender() override;
    bool prepareExecutor() override;

    std::shared_ptr<DataModel::BaseWidget> getWidget() const { return m_widget; }

protected:
    void setWidget(std::shared_ptr<DataModel::BaseWidget> widget) { m_widget = std::move(widget); }

private:
    std::shared_ptr<DataModel::BaseWidget> m_widget;
};

}  // namespace VLCore
