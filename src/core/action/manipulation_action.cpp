/*
 * Records a widget's manipulation as segments and turns segments back into transforms. begin, move
 * and end all go through record, which maps two corners of the view's bounds and appends them as a
 * sample. placement is the inverse step, used here for the end sample and by the executor for
 * received ones, so sender and receiver compute alike.
 */
#include "core/action/manipulation_action.h"

#include "core/action/manipulation_executor.h"
#include "core/action/sequence_action_sender.h"
#include "core/datamodel/base_widget.h"
#include "core/matrix4.h"
#include "render/view/widget_view.h"

namespace VLCore {

ManipulationAction::ManipulationAction() {
    setPacketType(kPacketManipulation);
    setExecutor(std::make_shared<ManipulationExecutor>());
}

bool ManipulationAction::fromJson(const JsonData& data) {
    SequencedAction::fromJson(data);
    setParentId(Guid(data.getString("parentId")));
    return true;
}

void ManipulationAction::prepareSender() {
    bindSender(std::make_shared<SequenceActionSender<DataModel::MatrixData>>());
}

bool ManipulationAction::prepareExecutor() {
    return bindExecutor();
}

void ManipulationAction::stamp(Guid targetId) {
    BaseAction::stamp(targetId);
    setPacketType(kPacketManipulation);
    setId(newGuid());
}

bool ManipulationAction::writeFragmentHeader(JsonData& message) {
    SequencedAction::writeFragmentHeader(message);
    message.value()["packetType"] = kPacketManipulation;
    message.value()["executeMode"] = kExecuteMode;
    return true;
}

bool ManipulationAction::writeHeader(JsonData& message) {
    SequencedAction::writeHeader(message);
    message.value()["packetType"] = kPacketManipulation;
    message.value()["isWidget"] = true;
    return true;
}

void ManipulationAction::begin(VLRender::UIElement& view, const Matrix4& transform) {
    record(kSampleBegin, view, transform);
}

void ManipulationAction::move(VLRender::UIElement& view, const Matrix4& transform) {
    record(kSampleMove, view, transform);
}

// Returns the placement rebuilt from the recorded segment, not the transform passed in. Two points
// hold only a shift, a turn and one even scale, so an uneven scale does not come back.
Matrix4 ManipulationAction::end(VLRender::UIElement& view, const Matrix4& transform) {
    return placement(view.getBounds(), record(kSampleEnd, view, transform));
}

// Bounds from (0, 0) to (100, 50) and a segment from (10, 20) to (210, 120) give scale 2, no turn
// and a shift of (10, 20).
Matrix4 ManipulationAction::placement(const Rect& bounds, const DataModel::MatrixData& segment) {
    Matrix4 transform;
    transform.setFromSegments(
        Rect(bounds.left(), bounds.top(), bounds.right(), bounds.bottom()),
        Rect(segment.getX0(), segment.getY0(), segment.getX1(), segment.getY1()));
    return transform;
}

// Bounds at (10, 20) sized 100 by 50, shifted by (5, 0), give the segment (15, 20) to (115, 70).
// The parent id is refreshed with each sample; a view without a widget leaves it unchanged.
DataModel::MatrixData ManipulationAction::record(int phase, VLRender::UIElement& view,
                                                 const Matrix4& transform) {
    if (const auto* widgetView = dynamic_cast<VLRender::View::WidgetView*>(&view))
        if (const auto widget = widgetView->getWidget()) setParentId(widget->getParentId());
    const Rect& bounds = view.getBounds();
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    transform.map(bounds.x(), bounds.y(), x0, y0);
    transform.map(bounds.x() + bounds.width(), bounds.y() + bounds.height(), x1, y1);
    DataModel::MatrixData segment;
    segment.set(x0, y0, x1, y1);
    appendSample(SequenceData<DataModel::MatrixData>(phase, segment));
    return segment;
}

}  // namespace VLCore
