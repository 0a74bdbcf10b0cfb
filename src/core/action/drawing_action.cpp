/*
 * Holds the data of one pen stroke and moves it between gesture, wire and executor. On the drawing
 * side, stamp or initLocal takes the board's ink style, addInput appends samples, and the sequence
 * sender writes them out with the headers built here. On the receiving side, fromJson restores
 * samples, page number and style, and prepareExecutor binds the executor that replays them.
 */
#include "core/action/drawing_action.h"

#include "core/action/drawing_executor.h"
#include "core/action/sequence_action_sender.h"
#include "core/datamodel/base_model.h"
#include "core/hub/channel_board.h"
#include "core/log/logger.h"
#include "render/gesture/single_touch_info.h"

namespace VLCore {
namespace {

float stylusDistance(const DataModel::StylusPoint& a, const DataModel::StylusPoint& b) {
    return a.distanceTo(b);
}

}  // namespace

DrawingAction::DrawingAction() {
    setPacketType(kPacketDrawing);
    setExecutor(std::make_shared<DrawingExecutor>());
}

bool DrawingAction::fromJson(const JsonData& data) {
    SequencedAction::fromJson(data);
    m_pageNo = data.getInt("pageNo");
    m_penStyle.fromJson(JsonData(data.getValue("penStyle")));
    return true;
}

JsonData DrawingAction::toJson() {
    // Starts from the base action's JSON rather than the sequenced one, which leaves the samples
    // out.
    JsonData json = BaseAction::toJson();
    json.value()["pageNo"] = m_pageNo;
    m_penStyle.toJson(json.value());
    return json;
}

void DrawingAction::takeInkStyle() {
    if (const auto board = getChannelBoard()) m_penStyle = board->getInkStyle();
}

bool DrawingAction::initLocal(std::shared_ptr<DataModel::BaseModel> target) {
    const bool result = BaseAction::initLocal(target);
    if (result) {
        takeInkStyle();
        if (target) m_pageNo = target->getPageNumber();
    }
    return result;
}

bool DrawingAction::finish() {
    // The cancel travels as a sample like the others, so a receiving executor meets it in its
    // place in the sequence and takes the stroke off the view there.
    appendSample(SequenceData<DataModel::StylusPoint>(kSampleCancel, DataModel::StylusPoint()));
    return true;
}

void DrawingAction::prepareSender() {
    bindSender(std::make_shared<SequenceActionSender<DataModel::StylusPoint>>());
}

bool DrawingAction::prepareExecutor() {
    const auto board = getChannelBoard();
    const auto logger = board ? board->getLogger() : nullptr;
    if (logger) logger->info("\ndrawing  prepare............into\n");
    // Binding fails when the executor finds no view for the target id.
    const bool bound = bindExecutor();
    if (logger) {
        logger->info(bound ? "\ndrawing  prepare............bindaction success\n"
                           : "\ndrawing  prepare............bindaction fail\n");
    }
    return bound;
}

void DrawingAction::stamp(Guid targetId) {
    BaseAction::stamp(targetId);
    setPacketType(kPacketDrawing);
    setLocal(true);
    takeInkStyle();
    // The receiver names the stroke after this id and treats a begin with an id it already holds
    // as a repeat, so each stroke needs its own.
    setId(newGuid());
}

bool DrawingAction::isTap() {
    return isTapGesture(stylusDistance);
}

void DrawingAction::addInput(const VLRender::Gesture::SingleTouchInfo& input) {
    const DataModel::StylusPoint point(input.point.getX(), input.point.getY(),
                                       input.point.getPressure());
    appendSample(SequenceData<DataModel::StylusPoint>(input.state, point));
}

bool DrawingAction::writeFragmentHeader(JsonData& message) {
    SequencedAction::writeFragmentHeader(message);
    // Fragments carry the page number but not the pen style, which only writeHeader adds.
    message.value()["pageNo"] = m_pageNo;
    message.value()["executeMode"] = kExecuteMode;
    return true;
}

bool DrawingAction::writeHeader(JsonData& message) {
    SequencedAction::writeHeader(message);
    m_penStyle.toJson(message.value());
    // Written after the base header, so this packet type is the one that stays.
    message.value()["packetType"] = kPacketDrawing;
    message.value()["pageNo"] = m_pageNo;
    message.value()["executeMode"] = kExecuteMode;
    return true;
}

}  // namespace VLCore
