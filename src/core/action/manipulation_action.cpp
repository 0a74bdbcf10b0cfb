#include "core/action/manipulation_action.h"

#include "core/action/manipulation_executor.h"
#include "core/action/sequence_action_sender.h"

namespace VLCore {
namespace {

constexpr int kExecuteMode = 0;

}  // namespace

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

}  // namespace VLCore
