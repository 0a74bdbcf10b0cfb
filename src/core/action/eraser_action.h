#pragma once

#include "core/action/sequenced_action.h"
#include "core/point.h"

#include <deque>

namespace VLCore {

// One pass of the eraser: its path, and the strokes it removed. The erase gesture removes the
// strokes itself and records their ids here; each message sent takes the ids recorded since the
// one before. The ids are guarded by the samples lock.
class EraserAction : public SequencedAction<Point> {
public:
    // Side of the square eraser in board units when nobody says otherwise.
    static constexpr int kDefaultEraserSize = 64;

    EraserAction();

    // The samples, then "eraserSize", "erasingType" and "erasingResult" when present.
    bool fromJson(const JsonData& data) override;
    // The base header, with no ids recorded yet.
    bool initLocal(std::shared_ptr<DataModel::BaseModel> target) override;
    // Ends the pass: an end sample at (0, 0).
    bool finish() override;
    void prepareSender() override;
    // The executor's step, under the samples lock that guards the erased ids; true without one.
    bool execute() override;
    // The base stamp, then packet type 15 and a fresh id.
    void stamp(Guid targetId) override;
    bool isTap() override;
    // The sequenced merge; when taken, also the fragment's ids and its "hasMoreData".
    bool merge(std::shared_ptr<BaseAction> fragment) override;
    void addInput(const VLRender::Gesture::SingleTouchInfo& input) override;
    bool writeFragmentHeader(JsonData& message) override;
    bool writeHeader(JsonData& message) override;
    // Drains the recorded ids into "erasingResult", then writes the samples.
    int writeSamples(int from, int to, JsonData& message) override;

    // Refuses from now on, on this board, every stroke a received erasure or its fragment names:
    // the erasure is the service's word, whether or not it runs here (its page not shown, or
    // dropped with the work waiting), and a page read later may have been made before it.
    static void refuseErased(BaseAction& received);

    int getEraserSize() const { return m_eraserSize; }
    void addErasedStroke(const Guid& strokeId);
    // Taken under the samples lock by whoever drains it.
    std::deque<Guid>& getErasingResult() { return m_erasingResult; }

private:
    void writeBody(JsonData& message);

    int m_eraserSize = kDefaultEraserSize;
    int m_erasingType = 1;
    std::deque<Guid> m_erasingResult;
};

}  // namespace VLCore
