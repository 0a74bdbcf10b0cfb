#pragma once

#include "core/action/base_executor.h"

#include <memory>

namespace VLCore::DataModel {
class Page;
}

namespace VLCore {

class WidgetAction;

// Places a received widget once its page is the shown page; until then it stays pending and
// holds back its sender's later actions. Without a topic it is cancelled.
class WidgetExecutor : public BaseExecutor {
public:
    bool execute() override;

protected:
    // Applies the action to the shown page; false when it has nothing to apply.
    virtual bool apply(WidgetAction& action, const std::shared_ptr<DataModel::Page>& page);
};

}  // namespace VLCore
