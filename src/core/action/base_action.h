#pragma once

#include "core/guid.h"
#include "core/json_data.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace VLCore::DataModel {
class BaseModel;
}

namespace VLRender::Gesture {
struct SingleTouchInfo;
}

namespace VLCore {

class BaseActionSender;
class BaseExecutor;
class Participant;

// Packet-type codes: what the "packetType" of a board action message names.
enum PacketType {
    kPacketDrawing = 1,
    kPacketSelection = 2,
    kPacketManipulation = 3,
    kPacketPage = 4,
    kPacketWidget = 5,
    kPacketCommand = 11,
    kPacketSelectionResult = 12,
    kPacketEraser = 15,
    kPacketText = 17,
};

// The "executeMode" every gesture message carries: every peer writes it and none reads it, since
// replays run in one mode only.
constexpr int kExecuteMode = 0;

// A synchronised board operation. Every message of it carries the header: who made it, in which
// meeting, login session and page, on which model. A local action is filled on the thread that
// makes it and only read once it is handed to the sync service, so the header needs no lock.
// Always created with make_shared: sync hands the action itself on.
class BaseAction : public std::enable_shared_from_this<BaseAction> {
public:
    BaseAction() = default;
    BaseAction(const BaseAction&) = delete;
    BaseAction& operator=(const BaseAction&) = delete;
    virtual ~BaseAction() = 0;

    // Reads the header ("meetingId" and "parentId" are not read). A missing or mistyped member
    // raises the JSON library's type error 302, leaving the header partly filled.
    virtual bool fromJson(const JsonData& data);
    // The header object; subclasses add their body.
    virtual JsonData toJson();
    // Text that is not JSON raises the library's parse error.
    virtual bool fromString(const std::string& text);
    // toJson as compact text, members in byte order of their keys.
    virtual std::string toString();
    virtual std::string description() { return std::string(); }
    // Header of a new local action: fresh id, local identity, the topic's meeting and page; the
    // target is the model's parent, or the page. Without a topic nothing changes.
    virtual bool initLocal(std::shared_ptr<DataModel::BaseModel> target);
    // The executor's step (its result is not used); true.
    virtual bool execute();
    virtual bool finish() { return false; }
    // One sending step; false without a sender.
    virtual bool send();
    virtual void prepareSender() {}
    // Binds the executor to this action; true whatever the binding gave.
    virtual bool prepareExecutor();
    // True once the sender has sent all it will; an action without a sender has nothing to send.
    virtual bool isSent();
    // Hands the action to the data hub's sync service.
    virtual bool sync();
    // Finished or cancelled. An action without an executor (a selection) has nothing to do here
    // and counts as executed, so it never blocks its sender's pipe.
    virtual bool isExecuted();
    // Fills identity, meeting, page and target; no new id.
    virtual void stamp(Guid targetId);
    virtual bool isTap() { return false; }
    virtual bool isSequenced() { return false; }
    virtual bool merge(std::shared_ptr<BaseAction> fragment);
    virtual bool isLocal() { return m_local; }
    virtual void addInput(const VLRender::Gesture::SingleTouchInfo&) {}
    // Whether the action can only run while the board shows a page.
    virtual bool needsPage() { return true; }
    // Whether the replay waits for samples that are overdue.
    virtual bool isStalled() { return false; }
    // About what the action holds while it waits to run: the action hub bounds the sum.
    virtual size_t heldBytes() const { return kHeldBytes; }

    // An action with its header, executor and sender: a generous estimate, so that the bound
    // errs on the side of memory.
    static constexpr size_t kHeldBytes = 1024;

    const Guid& getId() const { return m_id; }
    int getPacketType() const { return m_packetType; }
    const std::string& getMeetingId() const { return m_meetingId; }
    const Guid& getSenderId() const { return m_senderId; }
    const Guid& getSessionId() const { return m_sessionId; }
    const Guid& getTargetId() const { return m_targetId; }
    const Guid& getPageId() const { return m_pageId; }
    Guid getParentId() const { return m_parentId; }
    const bool& isFragment() const { return m_isFragment; }
    const bool& hasMoreData() const { return m_hasMoreData; }
    const std::shared_ptr<BaseActionSender>& getSender() const { return m_sender; }
    const std::shared_ptr<BaseExecutor>& getExecutor() const { return m_executor; }
    // The participant registered under the sender's id text; empty when there is none.
    std::shared_ptr<Participant> getSenderParticipant() const;

    void setId(const Guid& id) { m_id = id; }
    void setPacketType(int packetType) { m_packetType = packetType; }
    void setHasMoreData(bool hasMoreData) { m_hasMoreData = hasMoreData; }
    void setLocal(bool local) { m_local = local; }
    void setMeetingId(const std::string& meetingId) { m_meetingId = meetingId; }
    void setPageId(const Guid& pageId) { m_pageId = pageId; }
    void setParentId(const Guid& parentId) { m_parentId = parentId; }
    void setSessionId(const Guid& sessionId) { m_sessionId = sessionId; }
    void setTargetId(const Guid& targetId) { m_targetId = targetId; }
    // Whoever sets the sender speaks for this machine: the action becomes local.
    void setSenderId(const Guid& senderId) {
        m_senderId = senderId;
        m_local = true;
    }

protected:
    // Stores the sender when it binds to this action; otherwise the action keeps none.
    bool bindSender(std::shared_ptr<BaseActionSender> sender);
    void setFragment(bool isFragment) { m_isFragment = isFragment; }
    void setExecutor(std::shared_ptr<BaseExecutor> executor) { m_executor = std::move(executor); }
    // Binds the executor to this action; false without one or when it finds nothing to act on
    // (it stays, to be bound again once that is placed).
    bool bindExecutor();
    // Sender and session from the root service: every local action speaks for this participant.
    void stampIdentity();

private:
    int32_t m_packetType = 0;
    Guid m_id;
    std::string m_meetingId;
    Guid m_senderId;
    Guid m_sessionId;
    Guid m_targetId;
    Guid m_pageId;
    bool m_isFragment = false;
    bool m_hasMoreData = false;
    bool m_local = true;
    std::shared_ptr<BaseActionSender> m_sender;
    std::shared_ptr<BaseExecutor> m_executor;
    Guid m_parentId;
};

}  // namespace VLCore
