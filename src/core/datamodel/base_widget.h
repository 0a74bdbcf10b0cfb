#pragma once

#include "core/datamodel/base_model.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VLCache {
class ResourceInfo;
}

namespace VLCore::DataModel {

// The "widgetType" names of the widget kinds; "" and 0 for anything else.
std::string widgetTypeName(int modelType);
int widgetTypeFromName(const std::string& name);

// What every widget on a page has: placement (bounds and transform), a stacking order, an owner,
// its file resource and child widgets (text blocks placed on it).
class BaseWidget : public BaseModel {
public:
    BaseWidget();

    bool isSupported() const override { return false; }
    // The widget object of the board JSON; raises type error 302 for a missing or mistyped
    // required key, leaving what was read before it.
    bool fromJson(const JsonData& data) override;

    void addChild(std::shared_ptr<BaseWidget> child);
    void removeChild(const Guid& id);
    std::vector<std::shared_ptr<BaseWidget>> getChildren() const;

    // A 32-bit stamp compared as unsigned (see orderLess).
    int getOrder() const { return m_order; }
    void setOrder(int order) { m_order = order; }
    Guid getOwnerId() const { return m_ownerId; }
    Guid& getResourceId() { return m_resourceId; }
    void setResource(const std::shared_ptr<VLCache::ResourceInfo>& info);

private:
    void readResource(const nlohmann::json& resourceInfo, float& width, float& height);
    void readMatrixData(const nlohmann::json& matrixData);

    Guid m_ownerId;
    Guid m_resourceId;
    int m_order = 0;
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<BaseWidget>> m_children;
};

}  // namespace VLCore::DataModel
