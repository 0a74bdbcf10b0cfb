/*
 * Drives the process-wide participant registry through the meeting's messages, state events,
 * picture requests and concurrent calls. Merges and events change the roster, which the tests read
 * back by account or session id, while the effects outside it are seen through the fixture's
 * listener, the recorded app notifications and the log. Since the registry outlives each test, the
 * fixture sets its listener after the engine is up and removes it, with the roster, at the end.
 * Picture tests hold back a local HTTP server, so that the state before a download lands can be
 * checked.
 */
#include "core/hub/participant_registry.h"
#include "core/guid.h"
#include "core/json_data.h"
#include "core/md5.h"
#include "support/app_notify_recorder.h"
#include "support/engine_fixture.h"
#include "support/eventually.h"
#include "support/scripted_http_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

using namespace VLCore;
using nlohmann::json;

namespace {

// The registry lives for the process: every test uses accounts of its own.
class ParticipantRegistryTest : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        VLTest::clearAppNotifications();
        registry().setListener([this](std::string account, ParticipantEvent event, std::string) {
            heard.push_back(account + ":" + std::to_string(static_cast<int>(event)));
        });
    }
    // The listener captures this fixture, so it has to go before the fixture is destroyed: an
    // event arriving later would write into a dead object.
    void TearDown() override {
        registry().setListener(nullptr);
        registry().forgetRoster();
    }

    static ParticipantRegistry& registry() { return ParticipantRegistry::instance(); }

    // A complete entry, with a session id derived from the account, so that a test can look the
    // same person up either way.
    static json person(const std::string& account, const std::string& nickname) {
        return json{{"accountId", account}, {"nickName", nickname}, {"headPic", ""},
                    {"privilege", 1},       {"isOnline", 1},        {"sessionId", "s-" + account}};
    }

    // Counts lines, not occurrences: the comparison adds 1 for a line holding the fragment,
    // however often it does.
    int logCount(const std::string& fragment) const {
        int count = 0;
        for (const auto& line : m_messages.messages())
            count += line.find(fragment) != std::string::npos;
        return count;
    }

    // One "account:event" text per call of the listener, such as "<id>:1" for event 1. It has no
    // lock, so events fired from several threads need another listener.
    std::vector<std::string> heard;
};

}  // namespace

TEST_F(ParticipantRegistryTest, InviteesAndAttendeesJoinOnceAndAttendersLeave) {
    const std::string a = newGuid().str(), b = newGuid().str();
    const json invitees = json::array({person(a, "Wang"), person(b, "Li")});
    registry().mergeInvitees(JsonData(json{{"invitees", invitees}}));
    // One notification for the whole merge, carrying the array itself without the object around
    // it.
    EXPECT_EQ(VLTest::appNotifications(),
              std::vector<std::string>{"notify_invitees(" + JsonData(invitees).toString() + ")"});
    ASSERT_NE(registry().findParticipant(a), nullptr);
    EXPECT_EQ(registry().findParticipant(b)->getSessionId(), "s-" + b);
    EXPECT_EQ(registry().findBySessionId("s-" + a), registry().findParticipant(a));

    // An account already on the roster keeps its first entry: the nickname stays "Wang", not
    // "Other".
    registry().mergeAttendees(JsonData(json{{"attendees", json::array({person(a, "Other")})}}));
    EXPECT_EQ(registry().findParticipant(a)->getNickName(), "Wang");

    // The second round removes an account that is already gone, which changes nothing and leaves
    // the other one in place.
    for (int round = 0; round < 2; ++round) {
        registry().mergeAttenders(JsonData(json{{"attenders", json::array({a})}}));
        EXPECT_EQ(registry().findParticipant(a), nullptr);
        EXPECT_NE(registry().findParticipant(b), nullptr);
    }
    // Without an "invitees" key the app is still notified, with null as the list.
    registry().mergeInvitees(JsonData(json::object()));
    EXPECT_EQ(VLTest::appNotifications().back(), "notify_invitees(null)");
}

TEST_F(ParticipantRegistryTest, AnIncompleteEntryStopsTheMergeAfterTheOnesBeforeIt) {
    const std::string a = newGuid().str(), c = newGuid().str();
    // The middle entry has nothing but an account id. The merge throws there without undoing the
    // entry before it, so the first person is found and the third is not.
    json invitees = json::array({person(a, "A"), json{{"accountId", "x"}}, person(c, "C")});
    EXPECT_THROW(registry().mergeInvitees(JsonData(json{{"invitees", invitees}})),
                 json::type_error);
    EXPECT_NE(registry().findParticipant(a), nullptr);
    EXPECT_EQ(registry().findParticipant(c), nullptr);
    EXPECT_THROW(registry().mergeAttenders(JsonData(json{{"attenders", json::array({5})}})),
                 json::type_error);
}

TEST_F(ParticipantRegistryTest, EventsChangeTheStateAndReachTheListener) {
    const std::string id = newGuid().str();
    // The rows run in order on one participant, so each expects what the earlier ones left: event
    // 1 puts it online until event 2, and events 3 and 4 switch the microphone on and off. Events
    // 5 and 6 come once with the microphone off and once with it on, to show that they leave
    // either state alone. Events 1 to 4 reach the listener, but just 1 and 2 notify the app.
    const struct {
        int event;
        int online;
        bool micOn;
        bool heard;
        const char* notice;  // "" for none
    } steps[] = {
        {1, 1, true, true, ",1,)"}, {4, 1, false, true, ""},    {5, 1, false, false, ""},
        {6, 1, false, false, ""},   {3, 1, true, true, ""},     {5, 1, true, true, ""},
        {6, 1, true, true, ""},     {2, 0, true, true, ",0,)"}, {7, 0, true, false, ""},
        {8, 0, true, false, ""},
    };
    for (const auto& s : steps) {
        VLTest::clearAppNotifications();
        heard.clear();
        // The first step names an account the registry does not know yet: the update itself adds
        // it.
        registry().updateParticipantState(id, static_cast<ParticipantEvent>(s.event), "session-9");
        const auto participant = registry().findParticipant(id);
        ASSERT_NE(participant, nullptr) << s.event;
        EXPECT_EQ(participant->getIsOnline(), s.online) << s.event;
        EXPECT_EQ(participant->isMicOn(), s.micOn) << s.event;
        EXPECT_EQ(heard.size(), s.heard ? 1u : 0u) << s.event;
        const auto notices = VLTest::appNotifications();
        if (*s.notice)
            EXPECT_EQ(notices,
                      std::vector<std::string>{"notify_user_online_status(" + id + s.notice})
                << s.event;
        else
            EXPECT_TRUE(notices.empty()) << s.event;
    }
    EXPECT_EQ(registry().findParticipant(id)->getSessionId(), "session-9");

    const std::string unseen = newGuid().str();
    // Even an event that changes no state adds an unknown account, and it starts offline.
    registry().updateParticipantState(unseen, static_cast<ParticipantEvent>(7), "");
    ASSERT_NE(registry().findParticipant(unseen), nullptr);
    EXPECT_EQ(registry().findParticipant(unseen)->getIsOnline(), 0);
}

TEST_F(ParticipantRegistryTest, PicturesAreNamedByTheirAddressAndFetchedWhenMissing) {
    // The picture server answers once the test lets it, so no download lands early.
    std::promise<void> release;
    // Shared and captured by value, so that every request can wait on the same release, whichever
    // thread serves it.
    std::shared_future<void> released = release.get_future().share();
    VLTest::ScriptedHttpServer server([released](const std::string&) {
        released.wait();
        return VLTest::httpResponse(200, "picture", "image/jpeg");
    });
    const std::string base = "http://127.0.0.1:" + server.port();
    const std::string withExtension = base + "/a/b.png";
    const std::string withoutExtension = base + "/a/b";
    // The file name is the MD5 of the whole address plus the address's extension, or .jpg when it
    // has none.
    const std::string png = m_dir.file(textMd5(withExtension) + ".png");
    const std::string jpg = m_dir.file(textMd5(withoutExtension) + ".jpg");
    VLTest::writeFile(png, "picture");
    // An empty file counts as a missing picture: asking for it answers "" and deletes the file.
    VLTest::writeFile(jpg, "");
    EXPECT_EQ(registry().getAvatarFile(withExtension), png);
    EXPECT_EQ(registry().getAvatarFile(withoutExtension), "");
    EXPECT_FALSE(std::filesystem::exists(jpg));
    EXPECT_EQ(registry().getAvatarFile(""), "");
    // A name whose size cannot be read nor the entry deleted (a folder with content) answers
    // empty instead of throwing.
    const std::string blocked = base + "/blocked.gif";
    std::filesystem::create_directories(m_dir.file(textMd5(blocked) + ".gif/inside"));
    EXPECT_EQ(registry().getAvatarFile(blocked), "");

    const std::string account = newGuid().str();
    json entry = person(account, "Zhao");
    entry["headPic"] = withoutExtension;
    auto participant = std::make_shared<Participant>();
    participant->fromJson(JsonData(entry));
    // Adding someone whose picture is missing already requests it. Asking for the path requests it
    // again and answers "" meanwhile, while an unknown account requests nothing, so the count goes
    // 1, 2, 2.
    registry().addParticipant(participant);
    EXPECT_EQ(logCount("avatar download requested"), 1);
    EXPECT_EQ(registry().getAvatarPath(account), "");
    EXPECT_EQ(logCount("avatar download requested"), 2);
    EXPECT_EQ(registry().getAvatarPath(newGuid().str()), "");
    EXPECT_EQ(logCount("avatar download requested"), 2);
    release.set_value();
    // The download lands on its own time, so the file is polled for before the path is expected to
    // name it.
    ASSERT_TRUE(VLTest::eventually([&] { return std::filesystem::exists(jpg); }));
    EXPECT_EQ(registry().getAvatarPath(account), jpg);
    EXPECT_EQ(VLTest::readFile(jpg), "picture");
    // Asked for twice while on its way, the picture was fetched once.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ParticipantRegistryTest, ConcurrencyEventsFromSeveralThreadsWhileTheListenerChanges) {
    const std::string ids[] = {newGuid().str(), newGuid().str(), newGuid().str()};
    registry().setListener(nullptr);  // the fixture's listener records without a lock
    std::atomic<int> calls{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (const auto& id : ids)
        threads.emplace_back([&, id] {
            for (int i = 0; i < 300; ++i) {
                // Events 1 to 6 in turn, while the session id changes on each pass, so that the
                // lookups below read what other threads are writing.
                registry().updateParticipantState(id, static_cast<ParticipantEvent>(1 + i % 6),
                                                  "s" + std::to_string(i));
                registry().findBySessionId("s1");
                // The pointer needs no check: the update above has added the account, and nothing
                // here removes it.
                registry().findParticipant(id)->getSessionId();
            }
        });
    std::thread swapper([&] {
        while (!done) {
            registry().setListener([&](std::string, ParticipantEvent, std::string) { ++calls; });
            // Each pass ends with no listener set, so once the swapper is joined the registry
            // holds no reference to the local counter.
            registry().setListener(nullptr);
        }
    });
    for (auto& thread : threads) thread.join();
    // Set after the workers are joined, so that the listener keeps changing for as long as events
    // arrive.
    done = true;
    swapper.join();
    // The last pass, i = 299, sends event 6, which leaves the online state alone. The last event
    // to change it is 2, at i = 295 (295 % 6 = 1), so everyone ends offline.
    for (const auto& id : ids) EXPECT_EQ(registry().findParticipant(id)->getIsOnline(), 0);
}
