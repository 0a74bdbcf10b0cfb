/*
 * Maps a received message to an action in two steps: "packetType" and "isFragment" choose the
 * class, then the new object reads the same JSON itself. process logs the message, marks the
 * action remote and sends it down the chain wrapped in an ActionData. Reading failures differ by
 * path: a whole action's exceptions leave parseAction, while a fragment's become a warning, except
 * for std::length_error. Warnings go to the data hub's logger, the message text to the channel
 * board's.
 */
#include "core/pipeline/remote_action_filter.h"

#include "core/action/action_fragment.h"
#include "core/action/command_action.h"
#include "core/action/drawing_action.h"
#include "core/action/eraser_action.h"
#include "core/action/manipulation_action.h"
#include "core/action/page_action.h"
#include "core/action/selection_action.h"
#include "core/action/selection_result_action.h"
#include "core/action/text_action.h"
#include "core/action/widget_action.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/stylus_point.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/log/logger.h"
#include "core/log/secret_mask.h"
#include "core/pipeline/action_data.h"

#include <stdexcept>

namespace VLCore {
namespace {

using nlohmann::json;

// Empty while there is no data hub; callers then drop their message.
std::shared_ptr<Log::Logger> hubLogger() {
    const DataHub* hub = DataHub::instance();
    return hub ? hub->getLogger() : nullptr;
}

void warn(const char* text) {
    if (const auto logger = hubLogger()) logger->warning("%s", text);
}

// Unlike an action header, a boolean is no packet type.
int readPacketType(const json& value) {
    if (!value.is_number()) throwNotNumber(value);
    return jsonToInt(value);
}

bool readFragmentFlag(const json& value) {
    if (!value.is_boolean()) throwWrongType("boolean", value);
    return value.get<bool>();
}

// Only gestures that carry a run of samples come in fragments, and the sample type follows the
// packet type: selection and eraser share plain points. Any other type, such as kPacketText, gives
// null, which process reports as unknown.
std::shared_ptr<BaseAction> makeFragment(int packetType) {
    switch (packetType) {
        case kPacketDrawing:
            return std::make_shared<ActionFragment<DataModel::StylusPoint>>();
        case kPacketSelection:
        case kPacketEraser:
            return std::make_shared<ActionFragment<Point>>();
        case kPacketManipulation:
            return std::make_shared<ActionFragment<DataModel::MatrixData>>();
        default:
            return nullptr;
    }
}

std::shared_ptr<BaseAction> makeAction(int packetType) {
    switch (packetType) {
        case kPacketDrawing:
            return std::make_shared<DrawingAction>();
        case kPacketSelection:
            return std::make_shared<SelectionAction>();
        case kPacketManipulation:
            return std::make_shared<ManipulationAction>();
        case kPacketPage:
            return std::make_shared<PageAction>();
        case kPacketWidget:
            return std::make_shared<WidgetAction>();
        case kPacketCommand:
            return makeCommandAction();
        case kPacketSelectionResult:
            return std::make_shared<SelectionResultAction>();
        case kPacketEraser:
            return std::make_shared<EraserAction>();
        case kPacketText:
            return std::make_shared<TextAction>();
        default:
            return nullptr;
    }
}

// The warning a fragment that its class can't read leaves; drawing fragments leave none.
const char* fragmentWarning(int packetType) {
    // Null here means that the failure is passed over silently, not that reading succeeded.
    switch (packetType) {
        case kPacketSelection:
            return "can't parse selection action";
        case kPacketManipulation:
            return "can't parse manipulation action";
        case kPacketEraser:
            return "can't parse erasering action";
        default:
            return nullptr;
    }
}

// A later message that its class can't read still goes on: the pipe merges what it could read
// into an action of the same id, or drops it. One with more samples than any gesture has is
// refused whole.
bool readFragment(BaseAction& fragment, const JsonData& data) {
    try {
        return fragment.fromJson(data);
    } catch (const std::length_error&) {
        // std::length_error derives from std::exception, so this handler must stand first;
        // otherwise the refusal would turn into a plain false and the fragment would go on.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// The received JSON for the log: the session ids of other participants are as secret as ours,
// and a text that is not valid UTF-8 must not end the log line's making.
std::string textForLog(const JsonData& data) {
    // Works on a copy, because the masking must not reach the data being processed.
    json value = data.value();
    if (value.is_object()) {
        for (const char* key : {"sessionId", "groupId"}) {
            const auto found = value.find(key);
            if (found != value.end() && found->is_string())
                *found = Log::maskSecret(found->get<std::string>());
        }
    }
    // An indent of -1 keeps the text on one line, and the replace handler substitutes invalid
    // UTF-8 bytes where the default would throw.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::shared_ptr<BaseAction> RemoteActionFilter::parseAction(const JsonData& data) {
    const int packetType = readPacketType(jsonMember(data.value(), "packetType"));
    if (readFragmentFlag(jsonMember(data.value(), "isFragment"))) {
        auto fragment = makeFragment(packetType);
        // The fragment is returned even after a failed read, holding whatever it took in before
        // the failure.
        if (fragment && !readFragment(*fragment, data)) {
            if (const char* warning = fragmentWarning(packetType)) warn(warning);
        }
        return fragment;
    }
    auto action = makeAction(packetType);
    // Unlike the fragment path, nothing is caught here: a reader that throws ends process as well,
    // and only an answer of false becomes this warning.
    if (action && !action->fromJson(data)) warn("can't parse action");
    return action;
}

bool RemoteActionFilter::process(BaseData* data) {
    // This test must come before the static_cast below, which checks nothing itself.
    if (!data || data->getType() != kDataJson)
        throw std::invalid_argument("The input data must be json data.");
    auto& json = static_cast<JsonData&>(*data);
    const auto action = parseAction(json);
    if (!action) {
        if (const auto logger = hubLogger())
            logger->warning("unkown action type:%d", json.getInt("packetType"));
        return false;
    }
    const auto board = getChannelBoard();
    const auto logger = board ? board->getLogger() : nullptr;
    // The level is tested first because copying, masking and dumping the whole message is costly.
    if (logger && logger->level() <= Log::kLevelInfo) {
        logger->info("\n json    to    action.......   %s\n", textForLog(json).c_str());
    }
    // Must precede forwarding: the next filter runs within the call below and would otherwise see
    // the action unmarked.
    action->setLocal(false);
    // The wrapper ends with this call, but a later filter can keep the action by holding its
    // shared pointer.
    ActionData actionData(action);
    return BaseFilter::process(&actionData);
}

}  // namespace VLCore
