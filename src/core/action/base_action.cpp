/*
 * Implements what board actions share: the header to and from JSON, its filling for local actions,
 * and the steps passed to an optional executor and sender. A received action gets its header
 * through fromString and fromJson; a local one through initLocal or stamp, which take the identity
 * from the root service and the meeting and page from the data hub's current topic. An action
 * lacking an executor or sender counts as executed or sent.
 */
#include "core/action/base_action.h"

#include "core/action/base_action_sender.h"
#include "core/action/base_executor.h"
#include "core/datamodel/base_model.h"
#include "core/datamodel/page.h"
#include "core/hub/action_sync_service.h"
#include "core/hub/data_hub.h"
#include "core/hub/participant_registry.h"
#include "core/hub/topic.h"
#include "core/json_data.h"
#include "core/json_parse.h"
#include "io/velorin_service.h"

namespace VLCore {

namespace {

// Read where it lies: every received action has five of them.
Guid idMember(const JsonData& data, const std::string& key) {
    return Guid(jsonToString(data.getValue(key)));
}

}  // namespace

BaseAction::~BaseAction() = default;

// Leaves m_local alone, which starts true: a received action becomes non-local only through
// setLocal(false). The sender is assigned directly, since setSenderId would mark the action local.
bool BaseAction::fromJson(const JsonData& data) {
    m_packetType = data.getInt("packetType");
    m_senderId = idMember(data, "senderId");
    m_id = idMember(data, "_id");
    m_sessionId = idMember(data, "sessionId");
    m_pageId = idMember(data, "pageId");
    m_targetId = idMember(data, "targetId");
    m_isFragment = data.getBool("isFragment");
    m_hasMoreData = data.getBool("hasMoreData");
    return true;
}

JsonData BaseAction::toJson() {
    JsonData json(nlohmann::json::object());
    auto& value = json.value();
    value["packetType"] = m_packetType;
    value["_id"] = m_id.str();
    value["meetingId"] = m_meetingId;
    value["senderId"] = m_senderId.str();
    value["sessionId"] = m_sessionId.str();
    value["pageId"] = m_pageId.str();
    value["targetId"] = m_targetId.str();
    value["isFragment"] = m_isFragment;
    value["hasMoreData"] = m_hasMoreData;
    return json;
}

bool BaseAction::fromString(const std::string& text) {
    return fromJson(JsonData(parseJson(text)));
}

std::string BaseAction::toString() {
    return toJson().toString();
}

void BaseAction::stampIdentity() {
    auto& service = VLIO::VelorinService::instance();
    m_senderId = service.getSender();
    m_sessionId = service.getSessionId();
}

bool BaseAction::initLocal(std::shared_ptr<DataModel::BaseModel> target) {
    const DataHub* hub = DataHub::instance();
    const auto topic = hub ? hub->getTopic() : nullptr;
    // True comes back here as well, so the result does not tell whether the header was filled.
    if (!topic) return true;
    const auto page = topic->getPage();
    const Guid pageId = page ? page->getId() : Guid();
    m_pageId = pageId;
    m_id = newGuid();
    stampIdentity();
    m_local = true;
    m_meetingId = topic->getName();
    const Guid parentId = target ? target->getParentId() : Guid();
    // A target with a valid parent gives the parent's id; a null target or one without a parent
    // gives the page's. With no page either, the target is a default Guid.
    m_targetId = parentId.isValid() ? parentId : pageId;
    return true;
}

// True means that a step was taken, not that sending is over; isSent() tells that.
bool BaseAction::send() {
    if (!m_sender) return false;
    m_sender->send();
    return true;
}

bool BaseAction::isSent() {
    return !m_sender || m_sender->isFinished();
}

bool BaseAction::sync() {
    DataHub* hub = DataHub::instance();
    const auto service = hub ? hub->getActionSyncService() : nullptr;
    if (!service) return false;
    // Needs an action owned by a shared_ptr; for one that is not, shared_from_this throws
    // std::bad_weak_ptr.
    return service->push(shared_from_this());
}

// Without a topic the identity and target are still set while meeting and page keep their values.
// A topic without a page also keeps the old page id, where initLocal would replace it with a
// default one.
void BaseAction::stamp(Guid targetId) {
    stampIdentity();
    const DataHub* hub = DataHub::instance();
    if (const auto topic = hub ? hub->getTopic() : nullptr) {
        m_meetingId = topic->getName();
        if (const auto page = topic->getPage()) m_pageId = page->getId();
    }
    m_targetId = targetId;
}

bool BaseAction::execute() {
    if (m_executor) m_executor->execute();
    return true;
}

bool BaseAction::prepareExecutor() {
    // The result is dropped on purpose here; bindExecutor is the variant that reports it.
    if (m_executor) m_executor->bind(this);
    return true;
}

bool BaseAction::bindExecutor() {
    // A failed binding keeps the executor: what it acts on may yet be placed, and the action is
    // prepared again.
    return m_executor && m_executor->bind(this);
}

bool BaseAction::isExecuted() {
    if (!m_executor) return true;
    const int state = m_executor->getState();
    return state == kExecutorFinished || state == kExecutorCancelled;
}

// The base keeps no samples to extend, so it accepts the fragment and ignores it.
bool BaseAction::merge(std::shared_ptr<BaseAction>) {
    return true;
}

// The sender must not be null. It is stored before binding, so getSender() already gives it while
// bind runs. A refusal clears it, and any sender held before is gone too; send() then gives false
// and isSent() true.
bool BaseAction::bindSender(std::shared_ptr<BaseActionSender> sender) {
    m_sender = std::move(sender);
    if (m_sender->bind(this)) return true;
    m_sender.reset();
    return false;
}

// Looked up anew on each call, so the answer follows the registry as participants come and go.
std::shared_ptr<Participant> BaseAction::getSenderParticipant() const {
    return ParticipantRegistry::instance().findParticipant(m_senderId.str());
}

}  // namespace VLCore
