#pragma once

#include "core/guid.h"
#include "core/matrix4.h"
#include "core/rect.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace VLCore {
class JsonData;
}

namespace VLCore::DataModel {

class BaseWidget;
class MarkableLayer;

// What every document model answers to getModelType; views and executors switch on it.
enum ModelType : int {
    kModelPage = 1,
    kModelMarkableLayer = 2,
    kModelStroke = 3,
    kModelImageWidget = 4,
    kModelOfficeWidget = 5,
    kModelRectangle = 6,
    kModelTextWidget = 7,
    kModelSelection = 8,
    kModelLiveVideoWidget = 11,
};

enum ModelChangeEvent : int {
    kModelPointAdded = 1,
};

// The common base of pages, widgets, layers, strokes, selections and rectangle models. It holds
// no lock: models shared between threads guard their own shared parts.
class BaseModel {
public:
    using ChangedCallback = std::function<void(BaseModel*, ModelChangeEvent)>;

    BaseModel();
    virtual ~BaseModel() = default;
    BaseModel(const BaseModel&) = delete;
    BaseModel& operator=(const BaseModel&) = delete;

    virtual const Guid& getId() const { return m_id; }
    virtual void setId(const Guid& id) { m_id = id; }
    virtual bool isSupported() const { return true; }
    virtual bool isLocked() const { return m_locked; }
    virtual void lock() { m_locked = true; }
    virtual void unlock() { m_locked = false; }
    virtual std::shared_ptr<MarkableLayer> getMarkableLayer() { return nullptr; }
    virtual Rect& getBounds() { return m_bounds; }
    virtual void setBounds(const Rect& bounds) { m_bounds = bounds; }
    virtual int getPageNumber() const { return 0; }
    virtual bool fromJson(const JsonData& data);
    virtual bool toJson(JsonData& out);
    virtual int getModelType() const = 0;
    virtual std::shared_ptr<BaseWidget> findChild(const Guid& id);
    virtual void setTransform(const Matrix4& transform) { m_transform = transform; }
    virtual std::vector<int>& getTypeTags() { return m_typeTags; }

    Matrix4& getTransform() { return m_transform; }
    const Matrix4& getTransform() const { return m_transform; }
    void assignTransform(const Matrix4& transform) { setTransform(transform); }
    Guid getParentId() const { return m_parentId; }
    void setParentId(Guid parentId) { m_parentId = parentId; }
    // May be replaced or cleared while another thread is notifying (a view dropping a stroke
    // that still receives samples): the notifier keeps the one it calls alive.
    void setChangedCallback(ChangedCallback callback);

protected:
    void notifyChanged(ModelChangeEvent event);

private:
    Guid m_id;
    Matrix4 m_transform;
    Guid m_parentId;
    bool m_locked = false;
    Rect m_bounds;
    std::vector<int> m_typeTags;
    std::mutex m_callbackLock;
    // Shared, not copied, by each notification: a stroke notifies for every point it gets.
    std::shared_ptr<const ChangedCallback> m_changedCallback;
};

}  // namespace VLCore::DataModel
