/*
 * Reads and writes the widget object of the board JSON, around an ink layer that exists from
 * construction on. Reading takes the base widget's part, then the page number, then the strokes;
 * writing gives no strokes back.
 */
#include "core/datamodel/markable_widget.h"

#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/datamodel/markable_layer.h"
#include "core/json_data.h"

namespace VLCore::DataModel {
namespace {

// Type tag of widgets that carry an ink layer, after the base widget's.
constexpr int kMarkableWidgetTag = 1;
// Every peer writes the null owner: the owner read is kept only locally.
constexpr const char* kWrittenOwnerId = "00000000-0000-0000-0000-000000000000";

}  // namespace

// The base constructor has already run, so the tags end up as 0, then 1.
MarkableWidget::MarkableWidget() : m_layer(std::make_shared<MarkableLayer>()) {
    getTypeTags().push_back(kMarkableWidgetTag);
}

bool MarkableWidget::fromJson(const JsonData& data) {
    if (!BaseWidget::fromJson(data)) return false;
    m_currentPageNumber = data.getInt("currentPageNumber");
    // The result is ignored because a widget without strokes is valid.
    m_layer->fromJson(data);
    return true;
}

bool MarkableWidget::toJson(JsonData& out) {
    if (getModelType() != kModelLiveVideoWidget) {
        // The resource writes first, so the members set below replace those of the same name.
        if (const auto resource =
                VLCache::ResourceService::instance().findResource(getResourceId()))
            resource->toJson(out);
    }
    nlohmann::json& object = out.value();
    const Rect& bounds = getBounds();
    object["_id"] = getId().str();
    object["widgetType"] = widgetTypeName(getModelType());
    object["left"] = static_cast<double>(bounds.left());
    object["top"] = static_cast<double>(bounds.top());
    object["width"] = static_cast<double>(bounds.width());
    object["height"] = static_cast<double>(bounds.height());
    object["bgColor"] = nullptr;
    object["fontSize"] = 0.0;
    // Page 0 goes out as 1; other numbers go out unchanged.
    object["currentPageNumber"] = m_currentPageNumber == 0 ? 1 : m_currentPageNumber;
    object["onwerId"] = kWrittenOwnerId;
    float x0, y0, x1, y1;
    // The reverse of BaseWidget::readMatrixData: the untransformed corners are mapped to where
    // they are shown. Bounds from (0, 0) to (100, 50) under a move by (10, 20) give x0 10, y0 20,
    // x1 110 and y1 70.
    getTransform().map(bounds.left(), bounds.top(), x0, y0);
    getTransform().map(bounds.right(), bounds.bottom(), x1, y1);
    object["matrixData"] = {{"x0", static_cast<double>(x0)},
                            {"y0", static_cast<double>(y0)},
                            {"x1", static_cast<double>(x1)},
                            {"y1", static_cast<double>(y1)}};
    return true;
}

}  // namespace VLCore::DataModel
