/*
 * Starts each model with a fresh id and neutral defaults for derived classes to override, and
 * delivers change events to one replaceable callback.
 */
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

void BaseModel::setChangedCallback(ChangedCallback callback) {
    // An empty function is stored as null, so notifyChanged has one test to make and never calls
    // an empty std::function, which would throw.
    auto shared = callback ? std::make_shared<const ChangedCallback>(std::move(callback)) : nullptr;
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_changedCallback = std::move(shared);
}

void BaseModel::notifyChanged(ModelChangeEvent event) {
    std::shared_ptr<const ChangedCallback> callback;
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        callback = m_changedCallback;
    }
    // Called with the lock released, so the callback may itself call setChangedCallback without
    // deadlocking.
    if (callback) (*callback)(this, event);
}

}  // namespace VLCore::DataModel
