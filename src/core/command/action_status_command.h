#pragma once

#include "core/command/base_command.h"
#include "core/datamodel/stylus_point.h"
#include "core/guid.h"

#include <memory>

namespace VLRender::View {
class BaseView;
}

namespace VLCore::Command {

// Moves the badge that shows which participant draws or erases where on a view; posted by the
// executors while they replay a remote gesture.
class ActionStatusCommand : public BaseCommand {
public:
    // Shows, moves or removes the participant's badge (with their head picture) on the view.
    void execute() override;

    void setView(std::shared_ptr<VLRender::View::BaseView> view) { m_view = std::move(view); }
    void setKind(int kind) { m_kind = kind; }
    void setPhase(int phase) { m_phase = phase; }
    void setUser(Guid user) { m_user = user; }
    void setPoint(const DataModel::StylusPoint& point) { m_point = point; }

private:
    std::shared_ptr<VLRender::View::BaseView> m_view;
    int m_kind = 0;
    int m_phase = 0;
    Guid m_user;
    DataModel::StylusPoint m_point;
};

}  // namespace VLCore::Command
