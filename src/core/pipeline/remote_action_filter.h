#pragma once

#include "core/pipeline/action_filter.h"

#include <memory>

namespace VLCore {

class BaseAction;

// Turns the JSON of a board operation received from another participant into its action, marks
// it remote and hands it to the action hub. Runs on the thread that feeds the remote chain.
class RemoteActionFilter : public ActionFilter {
public:
    explicit RemoteActionFilter(const JsonData& config) : ActionFilter(config) {}

    // A datum that is not JSON raises std::invalid_argument; false for a packet type (or
    // fragment of one) that no class takes.
    bool process(BaseData* data) override;
    bool accepts(const std::shared_ptr<BaseFilter>& next) override { return acceptsExactly(next); }
    int inputType() const override { return kDataJson; }
    int outputType() const override { return kDataAction; }

    // The action of the "packetType" (a number) and "isFragment" (a boolean), read by its own
    // reader; a mistyped key raises type error 302, and so does an action's reader. An action
    // whose reader answered false, or a fragment whose reader failed, is still returned (with a
    // warning); empty for an unsupported type. Either with more samples than any gesture has
    // raises std::length_error naming its sender.
    std::shared_ptr<BaseAction> parseAction(const JsonData& data);
};

}  // namespace VLCore
