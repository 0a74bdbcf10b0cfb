#pragma once

#include "core/action/base_action_sender.h"

namespace VLCore {

// Sends an action as one message: its whole JSON. Finished from the start, so the sync service
// lets the action go after the first send.
class CommandActionSender : public BaseActionSender {
public:
    void send() override;
    bool isFinished() override { return true; }
};

}  // namespace VLCore
