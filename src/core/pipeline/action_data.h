#pragma once

#include "core/pipeline/base_data.h"

#include <memory>

namespace VLCore {

class BaseAction;

// A board action travelling from the remote action filter to the action hub.
class ActionData : public BaseData {
public:
    explicit ActionData(std::shared_ptr<BaseAction> action) : m_action(std::move(action)) {}

    std::shared_ptr<BaseAction> getAction() const { return m_action; }

    int getType() const override { return kDataAction; }
    // The action's compact JSON text.
    std::string toString() const override;

private:
    std::shared_ptr<BaseAction> m_action;
};

}  // namespace VLCore
