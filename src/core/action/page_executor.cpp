/*
 * Hands the action's page to the hub's open topic and finishes; without an action, hub or topic it
 * returns false and leaves the state unchanged.
 */
#include "core/action/page_executor.h"

#include "core/action/page_action.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"

namespace VLCore {

bool PageExecutor::execute() {
    const auto* action = static_cast<const PageAction*>(getAction());
    const DataHub* hub = DataHub::instance();
    const auto topic = hub ? hub->getTopic() : nullptr;
    if (!action || !topic) return false;
    topic->setPage(action->getPage());
    setState(kExecutorFinished);
    return true;
}

}  // namespace VLCore
