#pragma once

#include "core/guid.h"

#include <memory>

namespace VLCore {
class BaseAction;
namespace DataModel {
class BaseModel;
}
}  // namespace VLCore

namespace VLRender {

namespace View {
class BaseView;
}

namespace Gesture {

struct SingleTouchInfo;

// Turns the touch records of one gesture into a synchronised board action and its local
// effect. A view makes one per touch and feeds it every record.
class BaseGestureModel {
public:
    virtual ~BaseGestureModel() = default;

    // The view makes the model and holds it for the gesture's length: the model only refers back.
    virtual void setTarget(const std::shared_ptr<View::BaseView>& target) { m_target = target; }
    virtual int getType() const { return m_type; }
    virtual bool isActive() const { return false; }
    virtual void end() {}
    virtual void begin(const VLCore::Guid& targetId, int pageNumber, const SingleTouchInfo& info);
    virtual void move(const SingleTouchInfo& info);

    const VLCore::Guid& getTargetId() const { return m_targetId; }

    // The document model of that id on the page shown (see ChannelBoard::getShownPage): the page
    // itself or one of its widgets; empty when there is none.
    static std::shared_ptr<VLCore::DataModel::BaseModel> findModel(const VLCore::Guid& id);

protected:
    // Raises and selects the page or widget view the gesture acts on.
    static void bringTargetToFront(const VLCore::Guid& targetId);
    // Stamps the gesture's action for its target on the page the main screen shows. A page
    // another participant turned to is the topic's page before the screen shows it: what is done
    // meanwhile is done on the page shown, and belongs there.
    static void stampOnPageShown(VLCore::BaseAction& action, const VLCore::Guid& targetId);

    // Empty once the view is gone.
    std::shared_ptr<View::BaseView> target() const { return m_target.lock(); }

    std::weak_ptr<View::BaseView> m_target;
    VLCore::Guid m_targetId;
    int m_type = 0;
};

}  // namespace Gesture
}  // namespace VLRender
