#pragma once

#include "core/action/base_executor.h"

#include <memory>

namespace VLCore::DataModel {
class Page;
}

namespace VLCore {

class WidgetAction;

// Places a received widget on the shown page. An action for another page binds to nothing: the
// pool keeps it while another sender may still bring that page and drops it after, so that it
// does not hold back its sender's actions for the page shown; a page shown again comes with its
// widgets. Without a topic it is cancelled.
class WidgetExecutor : public BaseExecutor {
public:
    bool bind(BaseAction* action) override;
    bool execute() override;

protected:
    // Applies the action to the shown page; false when it has nothing to apply.
    virtual bool apply(WidgetAction& action, const std::shared_ptr<DataModel::Page>& page);
};

}  // namespace VLCore
