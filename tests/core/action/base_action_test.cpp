/*
 * Checks the header fields that actions share: how they are written as JSON, read back and filled
 * in from the local session. The first group feeds JSON into a bare action and looks at its
 * getters or its written text. The second group sets sender and session ids on the service and
 * opens a topic in the hub, because initLocal() and stamp() take their values from there. Service
 * and hub are shared instances, so the order of setup matters and the topic is closed after each
 * of those tests.
 */
#include "core/action/base_action.h"
#include "core/hub/data_hub.h"
#include "core/datamodel/page.h"
#include "core/hub/topic.h"
#include "io/velorin_service.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLCore;
using nlohmann::json;

namespace {

class PlainAction : public BaseAction {};

const char* const kNullId = "00000000-0000-0000-0000-000000000000";

// A complete set of what the base reader needs, which tests then spoil one member at a time. The
// _id has no dashes, to show that this form is read too, and meetingId is absent because the base
// reader does not look at it.
json header() {
    return json{{"packetType", 11},
                {"_id", "0123456789abcdef0123456789abcdef"},
                {"senderId", "11111111-2222-3333-4444-555555555555"},
                {"sessionId", "66666666-7777-8888-9999-aaaaaaaaaaaa"},
                {"pageId", "bbbbbbbb-cccc-dddd-eeee-ffffffffffff"},
                {"targetId", "12345678-1234-1234-1234-123456789abc"},
                {"isFragment", false},
                {"hasMoreData", true}};
}

// Returns an empty string when nothing was thrown, so a search for the expected message then
// fails. The action is passed by reference because callers look at what was stored before the
// exception.
std::string typeErrorOf(BaseAction& action, const json& value) {
    try {
        action.fromJson(JsonData(value));
    } catch (const json::type_error& error) {
        return error.what();
    }
    return "";
}

std::shared_ptr<DataModel::Page> pageWithId(const char* id) {
    auto page = std::make_shared<DataModel::Page>();
    page->setId(Guid(id));
    return page;
}

}  // namespace

TEST(BaseActionHeader, WritesNineMembersInByteOrderWithNullIdsAsZeros) {
    PlainAction action;
    action.setPacketType(11);
    // An unset meeting id is written as empty text, while unset identifiers are written as zeros,
    // not left out or set to null.
    EXPECT_EQ(action.toString(),
              std::string("{\"_id\":\"") + kNullId +
                  "\",\"hasMoreData\":false,\"isFragment\":false,\"meetingId\":\"\","
                  "\"packetType\":11,\"pageId\":\"" +
                  kNullId + "\",\"senderId\":\"" + kNullId + "\",\"sessionId\":\"" + kNullId +
                  "\",\"targetId\":\"" + kNullId + "\"}");
}

TEST(BaseActionHeader, ReadsBackWhatItWrites) {
    PlainAction written;
    written.fromJson(JsonData(header()));
    written.setMeetingId("会议 1");
    PlainAction read;
    // Reading skips meetingId, so it has to be set by hand here. Otherwise this side would write
    // an empty one and the two texts would differ.
    read.setMeetingId("会议 1");
    ASSERT_TRUE(read.fromString(written.toString()));
    EXPECT_EQ(read.toString(), written.toString());
    EXPECT_EQ(read.getId().str(), "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_TRUE(read.hasMoreData());
}

TEST(BaseActionHeader, PacketTypeTakesNumbersAndBooleans) {
    // Fractions are cut, not rounded, so 11.9 becomes 11, and booleans count as 1 and 0.
    const struct {
        json value;
        int expected;
    } cases[] = {{11.9, 11}, {true, 1}, {false, 0}, {17u, 17}};
    for (const auto& c : cases) {
        PlainAction action;
        auto value = header();
        value["packetType"] = c.value;
        action.fromJson(JsonData(value));
        EXPECT_EQ(action.getPacketType(), c.expected) << c.value;
    }
    PlainAction action;
    auto value = header();
    // Text is refused even when it spells a number.
    value["packetType"] = "11";
    EXPECT_NE(typeErrorOf(action, value).find("type must be number, but is string"),
              std::string::npos);
}

TEST(BaseActionHeader, FailuresLeaveWhatWasReadBeforeThem) {
    PlainAction action;
    action.setMeetingId("kept");
    auto value = header();
    // A missing member reads as null and fails the boolean check. The reader stores values as it
    // goes, so packetType, targetId and isFragment, read before the failure, keep their new
    // values: a caller that catches the error holds a partly filled action.
    value.erase("hasMoreData");
    value["isFragment"] = true;
    EXPECT_NE(typeErrorOf(action, value).find("type must be boolean, but is null"),
              std::string::npos);
    EXPECT_EQ(action.getPacketType(), 11);
    EXPECT_EQ(action.getTargetId().str(), "12345678-1234-1234-1234-123456789abc");
    EXPECT_TRUE(action.isFragment());
    EXPECT_EQ(action.getMeetingId(), "kept") << "the base reader ignores meetingId";

    value = header();
    // An identifier of the wrong JSON type throws, unlike text that is merely malformed, which is
    // stored as the null id.
    value["senderId"] = 5;
    EXPECT_NE(typeErrorOf(action, value).find("type must be string, but is number"),
              std::string::npos);
    // Broken JSON comes out as an exception, not as a false result, so callers of fromString()
    // have to be ready for both.
    EXPECT_THROW(action.fromString("{not json"), json::parse_error);
}

TEST(BaseActionHeader, IdentifiersAreParsedStrictly) {
    // Upper-case digits are accepted and written in lower case. One digit too few, a G among the
    // digits or an empty text gives the null id as a whole, without an exception and without
    // keeping the valid digits.
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        {"0123456789ABCDEF0123456789ABCDEF", "01234567-89ab-cdef-0123-456789abcdef"},
        {"0123456789ABCDEF0123456789ABCDE", kNullId},
        {"0123456789ABCDEF0123456789ABCDEG", kNullId},
        {"", kNullId},
    };
    for (const auto& c : cases) {
        PlainAction action;
        auto value = header();
        value["senderId"] = c.text;
        action.fromJson(JsonData(value));
        EXPECT_EQ(action.getSenderId().str(), c.stored) << c.text;
        EXPECT_NE(action.toString().find(std::string("\"senderId\":\"") + c.stored),
                  std::string::npos);
    }
}

TEST(BaseActionHeader, SenderIdMakesTheActionLocalAgain) {
    PlainAction action;
    action.setLocal(false);
    EXPECT_FALSE(action.isLocal());
    // Setting the sender also sets the local flag, so code that wants an action marked as not
    // local has to call setLocal(false) after setSenderId().
    action.setSenderId(newGuid());
    EXPECT_TRUE(action.isLocal());
}

TEST(BaseActionHeader, WithoutSenderNothingIsSentAndSyncNeedsSharedOwnership) {
    PlainAction action;
    EXPECT_FALSE(action.send());
    EXPECT_TRUE(action.isSent()) << "nothing to send";
    // sync() needs a shared_ptr to the action itself. This one lives on the stack with no shared
    // owner, so asking for that pointer throws.
    EXPECT_THROW(action.sync(), std::bad_weak_ptr);
}

class LocalActions : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        // The engine is set up first, then the ids that the tests below expect to find in stamped
        // actions.
        EngineFixture::SetUp();
        auto& service = VLIO::VelorinService::instance();
        service.setSender("aaaaaaaa-0000-0000-0000-000000000001");
        service.setSessionId("bbbbbbbb-0000-0000-0000-000000000002");
    }
    void TearDown() override { DataHub::instance()->closeTopic(); }
};

TEST_F(LocalActions, InitLocalTargetsTheParentOrThePage) {
    PlainAction action;
    action.setTargetId(Guid("cccccccc-0000-0000-0000-000000000003"));
    // The result is true even though nothing was filled in, so it does not tell the caller whether
    // a topic was open.
    ASSERT_TRUE(action.initLocal(nullptr));
    EXPECT_EQ(action.getTargetId().str(), "cccccccc-0000-0000-0000-000000000003")
        << "no topic: nothing changes";
    EXPECT_FALSE(action.getId().isValid());

    auto* hub = DataHub::instance();
    ASSERT_TRUE(hub->createTopic("meeting-7"));
    const auto page = pageWithId("dddddddd-0000-0000-0000-000000000004");
    ASSERT_TRUE(hub->getTopic()->setPage(page));

    const auto onPage = pageWithId("eeeeeeee-0000-0000-0000-000000000005");
    // Pages serve as targets here only because they carry an id and a parent id.
    const auto onWidget = pageWithId("eeeeeeee-0000-0000-0000-000000000006");
    onWidget->setParentId(Guid("ffffffff-0000-0000-0000-000000000007"));
    // The target's own id is not used in these cases: without a target or without a parent the
    // action points at the shown page, otherwise at the parent, here the id ending in 7.
    const struct {
        std::shared_ptr<DataModel::BaseModel> target;
        Guid expected;
    } cases[] = {
        {nullptr, page->getId()}, {onPage, page->getId()}, {onWidget, onWidget->getParentId()}};
    Guid previousId;
    for (const auto& c : cases) {
        // Cleared on each pass, so that the later check proves initLocal() set the flag again.
        action.setLocal(false);
        ASSERT_TRUE(action.initLocal(c.target));
        EXPECT_EQ(action.getTargetId(), c.expected);
        EXPECT_EQ(action.getPageId(), page->getId());
        EXPECT_EQ(action.getMeetingId(), "meeting-7");
        EXPECT_EQ(action.getSenderId().str(), "aaaaaaaa-0000-0000-0000-000000000001");
        EXPECT_EQ(action.getSessionId().str(), "bbbbbbbb-0000-0000-0000-000000000002");
        EXPECT_TRUE(action.isLocal());
        EXPECT_TRUE(action.getId().isValid());
        EXPECT_NE(action.getId(), previousId) << "a fresh id every time";
        previousId = action.getId();
    }
}

TEST_F(LocalActions, StampKeepsTheIdAndThePageWhenNoneIsShown) {
    ASSERT_TRUE(DataHub::instance()->createTopic("meeting-8"));
    PlainAction action;
    const Guid id = newGuid();
    const Guid oldPage = newGuid();
    action.setId(id);
    action.setPageId(oldPage);
    const Guid target = newGuid();
    // Unlike initLocal(), stamp() takes the target id as given and makes no new id. A topic
    // without a page still supplies the meeting id, but leaves the page id alone.
    action.stamp(target);
    EXPECT_EQ(action.getId(), id);
    EXPECT_EQ(action.getPageId(), oldPage);
    EXPECT_EQ(action.getTargetId(), target);
    EXPECT_EQ(action.getMeetingId(), "meeting-8");
    EXPECT_EQ(action.getSenderId().str(), "aaaaaaaa-0000-0000-0000-000000000001");

    const auto page = pageWithId("dddddddd-0000-0000-0000-000000000009");
    DataHub::instance()->getTopic()->setPage(page);
    // Stamping again after a page is shown replaces the old page id, so an action can be stamped
    // more than once.
    action.stamp(target);
    EXPECT_EQ(action.getPageId(), page->getId());
}
