#pragma once

#include "core/action/sequenced_action.h"
#include "core/datamodel/matrix_data.h"
#include "core/matrix4.h"

namespace VLRender {
class UIElement;
}

namespace VLCore {

class Rect;

// One move, scale or turn of a widget, grab to release. Each sample is the segment from the
// widget's top-left to its bottom-right corner after the step: the receiver rebuilds the
// placement from its own copy of the widget's bounds. The parent id names what holds the widget
// (the page, or the widget a text block lies on).
class ManipulationAction : public SequencedAction<DataModel::MatrixData> {
public:
    ManipulationAction();

    // The samples, then "parentId" (required).
    bool fromJson(const JsonData& data) override;
    // Its messages are written by the sequence sender alone.
    JsonData toJson() override { return JsonData(); }
    bool fromString(const std::string&) override { return true; }
    std::string toString() override { return std::string(); }
    bool finish() override { return true; }
    void prepareSender() override;
    // Without a view to apply to, the executor is dropped and the action with it.
    bool prepareExecutor() override;
    // The base stamp, then packet type 3 and a fresh id.
    void stamp(Guid targetId) override;
    bool writeFragmentHeader(JsonData& message) override;
    bool writeHeader(JsonData& message) override;

    // Samples of the view's placement under the transform it now has (begin, move, end). A
    // widget view's widget names the parent that holds it.
    void begin(VLRender::UIElement& view, const Matrix4& transform);
    void move(VLRender::UIElement& view, const Matrix4& transform);
    // The end sample also gives the placement every receiver rebuilds from it: the own board
    // takes that one too, so that all boards hold the same numbers.
    Matrix4 end(VLRender::UIElement& view, const Matrix4& transform);

    // The similarity that takes the diagonal of the bounds onto the segment; the identity when
    // the bounds have no diagonal.
    static Matrix4 placement(const Rect& bounds, const DataModel::MatrixData& segment);

private:
    DataModel::MatrixData record(int phase, VLRender::UIElement& view, const Matrix4& transform);
};

}  // namespace VLCore
