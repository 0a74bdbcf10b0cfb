#pragma once

#include "core/action/sequenced_executor.h"
#include "core/datamodel/matrix_data.h"

namespace VLCore {

// Replays a received manipulation: each sample's segment becomes the transform that carries the
// widget's own bounds onto it, given to the widget's view and model. A widget on the page is
// replayed at the recorded pace; one lying on another widget at once, on its model (and on its
// view while that widget is shown alone).
class ManipulationExecutor : public SequencedExecutor<DataModel::MatrixData> {
public:
    // The widget's view on the main screen (pacing on), or for a widget lying on another
    // widget that widget's view; without one the action cannot run.
    bool bind(BaseAction* action) override;
    // The last applied transform stays.
    void cancel() override {}
    void finish() override {}

protected:
    bool step(const SequenceData<DataModel::MatrixData>& sample) override;

private:
    void apply(const DataModel::MatrixData& segment);
    // A text block shown on the widget shown alone: its view and model move, by translation
    // only, the way blocks are dragged. False when the block has no view there.
    bool applyToStandaloneText(const DataModel::MatrixData& segment);
    // A text block on another widget that is not shown standalone: only its model moves.
    void applyToChildModel(const DataModel::MatrixData& segment);

    bool m_nested = false;
};

}  // namespace VLCore
