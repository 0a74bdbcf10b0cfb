#pragma once

#include "core/datamodel/base_widget.h"

namespace VLCore::DataModel {

// The base of every concrete widget: it carries the ink layer drawn on it and writes the widget
// object of the board JSON for all kinds.
class MarkableWidget : public BaseWidget {
public:
    MarkableWidget();

    bool isSupported() const override { return true; }
    std::shared_ptr<MarkableLayer> getMarkableLayer() override { return m_layer; }
    int getModelType() const override { return kModelImageWidget; }
    bool fromJson(const JsonData& data) override;
    // Writes no "order" and no "widgetId"; the actions that carry widgets add the order.
    bool toJson(JsonData& out) override;

    int getCurrentPageNumber() const { return m_currentPageNumber; }
    void setCurrentPageNumber(int pageNumber) { m_currentPageNumber = pageNumber; }

private:
    std::shared_ptr<MarkableLayer> m_layer;
    int m_currentPageNumber = 1;
};

}  // namespace VLCore::DataModel
