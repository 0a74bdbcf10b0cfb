#pragma once

#include "core/action/base_action.h"
#include "core/action/sequence_data.h"

#include <vector>

namespace VLCore {

class SelectionResultAction;

// A later message of a sequenced action as received: it holds that message's samples (and an
// eraser's erased strokes) until the action pipe merges it into the action it extends. It is
// filled whole on the filter's thread before it is handed on, so it needs no lock.
template <typename T>
class ActionFragment : public BaseAction {
public:
    ActionFragment() { setFragment(true); }

    // The header, "groupId" (when present), "data" (required), "erasingResult" (when present) and
    // "selectionResult" (when not null; kept whatever its reader answers). Failures are raised
    // as the header's and the samples' readers raise them; more than kMaxSequenceSamples samples
    // std::length_error.
    bool fromJson(const JsonData& data) override;
    // For the log: the header, "data", "selectionResult" and "erasingResult".
    JsonData toJson() override;
    // Any failure, a text that is not JSON included, gives false.
    bool fromString(const std::string& text) override;

    const std::vector<SequenceData<T>>& getSamples() const { return m_samples; }
    const std::vector<Guid>& getErasingResult() const { return m_erasingResult; }
    const Guid& getGroupId() const { return m_groupId; }
    std::shared_ptr<SelectionResultAction> getSelectionResult() const { return m_selectionResult; }

private:
    std::vector<SequenceData<T>> m_samples;
    std::vector<Guid> m_erasingResult;
    std::shared_ptr<SelectionResultAction> m_selectionResult;
    Guid m_groupId;
};

}  // namespace VLCore
