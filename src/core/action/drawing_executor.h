#pragma once

#include "core/action/sequenced_executor.h"
#include "core/datamodel/stylus_point.h"

#include <memory>
#include <optional>
#include <vector>

namespace VLCore::DataModel {
class Stroke;
}

namespace VLCore {

// Replays a received stroke at the pace it was drawn: the begin sample makes a stroke with the
// action's id, pen style and page number, moves are appended as they fall due, the end finishes
// it and a cancel takes it away again. A badge with the sender's picture follows the pen.
class DrawingExecutor : public SequencedExecutor<DataModel::StylusPoint> {
public:
    // The ink view of the target's view on the main screen; pacing on.
    bool bind(BaseAction* action) override;
    // Takes the live stroke off the view; cancelled.
    void cancel() override;
    // The samples present, as far as they are due; then their points onto the stroke and the
    // badge to the last move reached.
    bool execute() override;

    std::shared_ptr<DataModel::Stroke> getStroke() const { return m_stroke; }

protected:
    bool step(const SequenceData<DataModel::StylusPoint>& sample) override;

private:
    // Whether the target holds a stroke of this action's id: the action is a repeat.
    // The stroke of this action the board holds already, finished or not.
    std::shared_ptr<DataModel::Stroke> heldStroke() const;
    void begin(const SequenceData<DataModel::StylusPoint>& sample);
    // Shows, moves or removes the sender's badge on a live target, through the render thread.
    // Posted only when the badge would change: a replay waiting for its next sample looks at it
    // on every pass of the pool.
    void postStatus(int phase, const DataModel::StylusPoint& at);
    // Of the moves one pass reaches only the last shows: each waits for the next phase or the
    // pass's end, whichever comes first.
    void postPendingMove();
    // The points a pass applied reach the stroke together: one change, one frame asked for.
    void addPendingPoints(bool last);

    std::shared_ptr<DataModel::Stroke> m_stroke;
    std::optional<DataModel::StylusPoint> m_pendingMove;
    std::vector<DataModel::StylusPoint> m_pendingPoints;
    int m_statusPhase = -1;
    DataModel::StylusPoint m_statusPoint;
};

}  // namespace VLCore
