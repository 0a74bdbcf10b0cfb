#include "core/datamodel/base_model.h"

namespace VLCore::DataModel {

BaseModel::BaseModel() : m_id(newGuid()) {}

bool BaseModel::fromJson(const JsonData&) {
    return true;
}

bool BaseModel::toJson(JsonData&) {
    return true;
}

std::shared_ptr<BaseWidget> BaseModel::findChild(const Guid&) {
    return nullptr;
}

void BaseModel::notifyChanged(ModelChangeEvent event) {
    if (m_changedCallback) m_changedCallback(this, event);
}

}  // namespace VLCore::DataModel
