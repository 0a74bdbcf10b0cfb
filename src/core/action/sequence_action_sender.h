#pragma once

#include "core/action/base_action_sender.h"
#include "core/action/sequenced_action.h"

namespace VLCore {

// Sends a sequenced action while its gesture still runs: a first message with the header and
// ten samples, then fragments of ten, and once the last sample is an end or a cancel, everything
// left in one message with "hasMoreData" false.
template <typename T>
class SequenceActionSender : public BaseActionSender {
public:
    // Samples per message while the gesture runs.
    static constexpr int kBatchSize = 10;

    // Only a sequenced action of this T.
    bool bind(BaseAction* action) override;
    // At most one message per call.
    void send() override;
    bool allSent() override;

private:
    void sendBatch(int count, bool last);

    SequencedAction<T>* m_sequence = nullptr;
    int m_sent = 0;
};

}  // namespace VLCore
