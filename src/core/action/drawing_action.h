#pragma once

#include "core/datamodel/pen_style.h"
#include "core/datamodel/stylus_point.h"
#include "core/action/sequenced_action.h"

namespace VLCore {

// One freehand ink stroke: the stylus samples from pen-down to pen-up, with its pen style and
// page number. Made by the drawing gesture, which draws the stroke itself; the action only
// carries the samples to the other participants.
class DrawingAction : public SequencedAction<DataModel::StylusPoint> {
public:
    DrawingAction();

    // The samples, then "pageNo" and "penStyle".
    bool fromJson(const JsonData& data) override;
    // The header (no samples), "pageNo" and "penStyle".
    JsonData toJson() override;
    // The base header, then the board's ink style and the target's page number.
    bool initLocal(std::shared_ptr<DataModel::BaseModel> target) override;
    // Abandons the stroke: a cancel sample at (0, 0, 0).
    bool finish() override;
    void prepareSender() override;
    // Binds the executor to the view of the target; without one the executor is dropped.
    bool prepareExecutor() override;
    // The base stamp, then packet type 1, the board's ink style and a fresh id.
    void stamp(Guid targetId) override;
    // At most 400 ms and a path of at most 20 board units.
    bool isTap() override;
    // A sample of the gesture's phase at its point, stamped now.
    void addInput(const VLRender::Gesture::SingleTouchInfo& input) override;
    bool writeFragmentHeader(JsonData& message) override;
    bool writeHeader(JsonData& message) override;

    int getPageNo() const { return m_pageNo; }
    void setPageNo(int pageNo) { m_pageNo = pageNo; }
    DataModel::PenStyle& getPenStyle() { return m_penStyle; }

private:
    void takeInkStyle();

    int m_pageNo = 0;
    DataModel::PenStyle m_penStyle;
};

}  // namespace VLCore
