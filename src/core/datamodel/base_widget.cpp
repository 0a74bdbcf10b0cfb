/*
 * Reads the part of a widget's JSON that the widget kinds share, and keeps the list of child
 * widgets. The order inside fromJson matters: the resource may replace the size from the JSON, the
 * bounds are set from the result, and the matrix step then measures its corners against those
 * bounds. The child list is used under the widget's lock; the other fields here have none.
 */
#include "core/datamodel/base_widget.h"

#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/order_stamp.h"
#include "core/json_data.h"

#include <algorithm>

namespace VLCore::DataModel {
namespace {

// One table serves both directions, so a name written for a kind reads back as the same kind. A
// kind without an entry is written as "" and read as 0.
const struct {
    int modelType;
    const char* name;
} kWidgetTypeNames[] = {
    {kModelImageWidget, "ImageWidget"},
    {kModelOfficeWidget, "OfficeWidget"},
    {kModelTextWidget, "TextWidget"},
    {kModelLiveVideoWidget, "LiveVideoWidget"},
};

// Type tag every widget carries first.
constexpr int kBaseWidgetTag = 0;

}  // namespace

std::string widgetTypeName(int modelType) {
    for (const auto& entry : kWidgetTypeNames) {
        if (entry.modelType == modelType) return entry.name;
    }
    return std::string();
}

int widgetTypeFromName(const std::string& name) {
    for (const auto& entry : kWidgetTypeNames) {
        if (name == entry.name) return entry.modelType;
    }
    return 0;
}

BaseWidget::BaseWidget() {
    getTypeTags().push_back(kBaseWidgetTag);
}

bool BaseWidget::fromJson(const JsonData& data) {
    BaseModel::fromJson(data);
    // "_id" wins when both keys are present.
    setId(Guid(data.getString(data.value().contains("_id") ? "_id" : "widgetId")));
    const float left = data.getFloat("left");
    const float top = data.getFloat("top");
    float width = data.getFloat("width");
    float height = data.getFloat("height");
    const nlohmann::json& resourceInfo = data.getValue("resourceInfo");
    // A stamp above 2147483647 is held as a negative int, so two orders must not be compared with
    // a plain signed "<".
    m_order = static_cast<int>(orderFromJson(data.getValue("order")));
    // The key is spelled this way in the JSON, and MarkableWidget::toJson writes the same
    // spelling; both must stay alike.
    m_ownerId = Guid(data.getString("onwerId"));
    const int type = getModelType();
    // Live video and text widgets skip the resource lookup and keep the size from the JSON.
    if (type != kModelLiveVideoWidget && type != kModelTextWidget)
        readResource(resourceInfo, width, height);
    setBounds(Rect(left, top, width, height));
    readMatrixData(data.getValue("matrixData"));
    return true;
}

void BaseWidget::readResource(const nlohmann::json& resourceInfo, float& width, float& height) {
    auto& service = VLCache::ResourceService::instance();
    // The id is kept even when no resource is found under it; the size from the JSON then stands.
    m_resourceId = service.obtainResource(JsonData(resourceInfo));
    const auto resource = service.findResource(m_resourceId);
    // An office document is shown as its converted PDF, at the PDF's size.
    if (resource && resource->isOfficeDocument() && resource->getConvertInfo()) {
        width = static_cast<float>(resource->getConvertedWidth());
        height = static_cast<float>(resource->getConvertedHeight());
    }
}

void BaseWidget::readMatrixData(const nlohmann::json& matrixData) {
    if (matrixData.is_null()) return;
    MatrixData corners;
    corners.fromJson(JsonData(matrixData));
    const Rect& bounds = getBounds();
    Matrix4 transform;
    // Both Rects carry the two end points of a segment here, not a position and a size as in
    // fromJson. With bounds from (0, 0) to (100, 50) and corners (10, 20) and (210, 120), the
    // diagonal doubles in length without turning: scale 2, moved by (10, 20). When no transform
    // can be made, the widget keeps the one it had.
    const Rect diagonal(bounds.left(), bounds.top(), bounds.right(), bounds.bottom());
    const Rect placed(corners.getX0(), corners.getY0(), corners.getX1(), corners.getY1());
    if (!transform.setFromSegments(diagonal, placed)) return;
    // Text blocks are never rotated or scaled: only their position follows.
    if (getModelType() == kModelTextWidget)
        transform = Matrix4().translate(transform[12], transform[13], 0.0f);
    setTransform(transform);
}

void BaseWidget::addChild(std::shared_ptr<BaseWidget> child) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_children.push_back(std::move(child));
}

void BaseWidget::removeChild(const Guid& id) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [&](const auto& child) { return child->getId() == id; });
    if (found == m_children.end()) return;
    // A copy, because std::remove moves elements within the vector and a reference into it could
    // change during the comparison. Every entry holding this same pointer goes; a different object
    // with an equal id stays.
    const std::shared_ptr<BaseWidget> child = *found;
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

std::vector<std::shared_ptr<BaseWidget>> BaseWidget::getChildren() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // The vector is copied, so callers can walk it without the lock, but the children in it are
    // shared with the widget.
    return m_children;
}

void BaseWidget::setResource(const std::shared_ptr<VLCache::ResourceInfo>& info) {
    // Null leaves the earlier resource id in place.
    if (info) m_resourceId = info->getResourceId();
}

}  // namespace VLCore::DataModel
