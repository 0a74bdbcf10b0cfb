#include "networking/websocket_connection.h"

#include "connection_probe.h"
#include "support/eventually.h"
#include "support/process_entries.h"
#include "support/stand_in.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using mardusk::whiteboard::networking::websocket_connection;
using mardusk::whiteboard::networking::websocket_limits;

std::string urlOf(const VLTest::StandIn& server) {
    return "ws://127.0.0.1:" + server.portText() + "/websocket";
}

class WebsocketConnection : public ::testing::Test {
protected:
    void openProbe() {
        probe.connection->connect(urlOf(server));
        ASSERT_TRUE(probe.waitFor("open"));
        ASSERT_TRUE(server.waitForCount("open", 1));
    }

    VLTest::StandIn server;
    ConnectionProbe probe;
};

TEST_F(WebsocketConnection, SendsTextsOnlyWhileOpenAndClosesWith1000) {
    EXPECT_FALSE(probe.connection->send("too early"));
    openProbe();
    probe.connection->connect(urlOf(server));  // already started: no second client
    EXPECT_TRUE(probe.connection->send("first"));
    EXPECT_TRUE(probe.connection->send("second"));
    ASSERT_TRUE(server.waitForCount("text", 2));
    probe.connection->close();
    ASSERT_TRUE(probe.waitFor("close:1000:"));
    EXPECT_FALSE(probe.connection->send("too late"));
    EXPECT_FALSE(probe.connection->started());

    ASSERT_TRUE(server.waitForCount("end", 1));
    EXPECT_EQ(server.texts("text"), (std::vector<std::string>{"first", "second"}));
    const auto records = server.records();
    size_t opens = 0;
    int closeCode = 0;
    for (const auto& entry : records) {
        opens += entry["kind"] == "open";
        if (entry["kind"] == "close") closeCode = entry["code"];
    }
    EXPECT_EQ(opens, 1u);
    EXPECT_EQ(closeCode, 1000);
}

TEST_F(WebsocketConnection, EmptySendsAndTheIntervalSendPings) {
    probe.connection->set_limits({std::chrono::seconds(20), std::chrono::milliseconds(100)});
    openProbe();
    probe.connection->send_empty();
    // The interval alone brings more pings than the one asked for.
    ASSERT_TRUE(server.waitForCount("ping", 3));
    EXPECT_TRUE(server.texts("text").empty()) << "a ping is no empty text frame";
    for (const auto& payload : server.texts("ping")) EXPECT_EQ(payload, "");
}

// A quiet link whose peer answers the pings stays open past the idle limit; once the peer stops
// answering, as behind a half-open link, the link ends within the limit, long before TCP would.
TEST_F(WebsocketConnection, APeerThatStopsAnsweringIsDroppedAfterTheIdleLimit) {
    const auto idleLimit = std::chrono::milliseconds(1500);
    probe.connection->set_limits(
        {std::chrono::seconds(20), std::chrono::milliseconds(100), idleLimit});
    openProbe();
    ASSERT_TRUE(server.waitForCount("ping", 25));
    EXPECT_EQ(probe.events(), (std::vector<std::string>{"open"}));

    server.freeze(true);
    const auto frozenAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(probe.waitFor("close:1006:", 1, std::chrono::seconds(10)));
    EXPECT_GE(std::chrono::steady_clock::now() - frozenAt, idleLimit);
    EXPECT_FALSE(probe.connection->started());
    server.freeze(false);
}

// A close that the peer never answers still ends the attempt within the connect limit, and the
// attempt's threads (its loop, its resolver's, its receive handler's) end with it.
TEST_F(WebsocketConnection, AnUnansweredCloseEndsWithinTheConnectLimitAndTakesItsThreads) {
    const int threadsBefore = VLTest::entriesOf("/proc/self/task");
    const auto closeLimit = std::chrono::milliseconds(1000);
    probe.connection->set_limits({closeLimit, std::chrono::seconds(60), std::chrono::seconds(60)});
    openProbe();
    server.freeze(true);
    probe.connection->close();
    ASSERT_TRUE(probe.waitFor("close:1000:", 1, std::chrono::seconds(10)));
    EXPECT_TRUE(
        VLTest::eventually([&] { return VLTest::entriesOf("/proc/self/task") <= threadsBefore; }));
    server.freeze(false);
}

TEST_F(WebsocketConnection, TheCloseMarkerClosesInsteadOfBeingSent) {
    openProbe();
    probe.connection->send(websocket_connection::kCloseMarker);
    ASSERT_TRUE(probe.waitFor("close:1000:"));
    EXPECT_TRUE(server.texts("text").empty());
}

TEST_F(WebsocketConnection, DeliversMessagesInArrivalOrder) {
    openProbe();
    for (int i = 0; i < 20; ++i) server.sendRaw("m" + std::to_string(i));
    ASSERT_TRUE(probe.waitFor("message:m19"));
    std::vector<std::string> messages;
    for (const auto& event : probe.events())
        if (event.rfind("message:", 0) == 0) messages.push_back(event.substr(8));
    ASSERT_EQ(messages.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(messages[i], "m" + std::to_string(i));
}

TEST_F(WebsocketConnection, APeerCloseReachesOnCloseAndANewConnectWorks) {
    openProbe();
    server.close(4000, "bye");
    ASSERT_TRUE(probe.waitFor("close:4000:bye"));
    EXPECT_FALSE(probe.connection->started());
    probe.connection->connect(urlOf(server));
    ASSERT_TRUE(probe.waitFor("open", 2));
}

// The stand-in takes one write at a time on a stream, the close frame included: it closes behind
// the text it is writing, once, and drops what comes for a peer whose close is under way.
TEST_F(WebsocketConnection, APeerClosesBehindItsWriteOnceAndSendsNothingAfter) {
    openProbe();
    server.sendRaw(std::string(16 << 20, 'x'));
    server.close(4000, "bye");
    server.close(4000, "again");
    server.sendRaw("late");
    ASSERT_TRUE(probe.waitFor("close:4000:bye"));
    EXPECT_TRUE(server.waitForCount("open", 1)) << "the stand-in still answers";
}

TEST_F(WebsocketConnection, ATcpDropEndsWithoutACloseFrame) {
    openProbe();
    server.drop();
    ASSERT_TRUE(probe.waitFor("close:1006:"));
    EXPECT_FALSE(probe.connection->started());
}

// A flood faster than the receive handler waits in the sender, held back by TCP, not in this
// process's memory; the link stays open however long the handler takes, though reading waits
// longer than the idle limit, and every text arrives in order once the handler catches up.
TEST_F(WebsocketConnection, AFloodWaitsInTheSenderWhileTheHandlerFallsBehind) {
    constexpr int kTexts = 96;
    constexpr size_t kTextBytes = 1u << 20;
    probe.connection->set_limits({std::chrono::seconds(20), std::chrono::milliseconds(100),
                                  std::chrono::milliseconds(300), kTextBytes});
    openProbe();
    std::mutex lock;
    std::condition_variable opened;
    bool gateOpen = false;
    std::vector<std::string> heads;
    const auto openGate = [&] {
        {
            std::lock_guard<std::mutex> guard(lock);
            gateOpen = true;
        }
        opened.notify_all();
    };
    // A failed check still lets the handler go: the probe waits for it as it ends.
    const std::shared_ptr<void> openedAtTheEnd(nullptr, [&](void*) { openGate(); });
    probe.connection->set_on_message([&](const std::string& text) {
        std::unique_lock<std::mutex> guard(lock);
        opened.wait(guard, [&] { return gateOpen; });
        heads.push_back(text.substr(0, text.find(':')));
    });
    for (int i = 0; i < kTexts; ++i)
        server.sendRaw(std::to_string(i) + ":" + std::string(kTextBytes, 'x'));
    // Read ahead without a bound, the texts would all leave the sender as fast as the link takes
    // them; held back, those past what the sockets' buffers hold (tens of megabytes at most) stay.
    size_t unsent = 0;
    auto steadySince = std::chrono::steady_clock::now();
    VLTest::eventually([&] {
        const size_t now = server.unsentTexts();
        if (now != unsent) steadySince = std::chrono::steady_clock::now();
        unsent = now;
        return now == 0 ||
               std::chrono::steady_clock::now() - steadySince > std::chrono::milliseconds(1500);
    });
    EXPECT_GT(unsent, 0u) << "the texts were read ahead of the handler";

    openGate();
    ASSERT_TRUE(VLTest::eventually([&] {
        std::lock_guard<std::mutex> guard(lock);
        return heads.size() >= kTexts;
    }));
    std::lock_guard<std::mutex> guard(lock);
    for (int i = 0; i < kTexts; ++i) ASSERT_EQ(heads[static_cast<size_t>(i)], std::to_string(i));
    EXPECT_EQ(probe.events(), (std::vector<std::string>{"open"})) << "the link was given up";
    EXPECT_TRUE(probe.connection->started());
}

// A handler that throws has still finished with the text: reading goes on past the bound.
TEST_F(WebsocketConnection, TextsWhoseHandlingThrowsStillMakeRoomForTheNext) {
    constexpr int kTexts = 24;
    constexpr size_t kTextBytes = 1u << 20;
    probe.connection->set_limits(
        {std::chrono::seconds(20), std::chrono::seconds(3), std::chrono::seconds(7), kTextBytes});
    openProbe();
    std::atomic<int> seen{0};
    probe.connection->set_on_message([&](const std::string&) {
        ++seen;
        throw std::runtime_error("refused");
    });
    for (int i = 0; i < kTexts; ++i) server.sendRaw(std::string(kTextBytes, 'x'));
    EXPECT_TRUE(VLTest::eventually([&] { return seen == kTexts; })) << seen << " handled";
}

struct LinkEnd {
    const char* name;
    // The event the owner sees.
    const char* event;
};

class WebsocketLinkEnd : public WebsocketConnection,
                         public ::testing::WithParamInterface<LinkEnd> {};

// Whether the server drops the link or closes it, every text is either read by the server or
// handed back to its owner, whole and in order, and never both: the one being written included.
TEST_P(WebsocketLinkEnd, EachTextIsReadOrHandedBackOnce) {
    openProbe();
    // The stand-in reads slowly, so the socket's buffers fill and the rest waits in the queue.
    server.delayReads(1000);
    const std::string filler(1 << 20, 'x');
    constexpr int kTexts = 48;
    std::vector<std::string> texts;
    for (int i = 0; i < kTexts; ++i) {
        texts.push_back(std::to_string(i) + filler);
        ASSERT_TRUE(probe.connection->send(texts.back()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (GetParam().name == std::string("drop"))
        server.drop();
    else
        server.close(4000, "bye");
    server.delayReads(0);
    ASSERT_TRUE(probe.waitFor(GetParam().event));
    const auto unwritten = probe.connection->take_unwritten();
    ASSERT_FALSE(unwritten.empty());
    ASSERT_LT(unwritten.size(), texts.size()) << "some were written before the end";
    const size_t first = texts.size() - unwritten.size();
    for (size_t i = 0; i < unwritten.size(); ++i)
        EXPECT_TRUE(unwritten[i] == texts[first + i]) << "unwritten text " << i;
    EXPECT_TRUE(probe.connection->take_unwritten().empty());

    ASSERT_TRUE(server.waitForCount("end", 1));
    const auto read = server.texts("text");
    ASSERT_EQ(read.size(), first);
    for (size_t i = 0; i < first; ++i) EXPECT_TRUE(read[i] == texts[i]) << "read text " << i;
}

INSTANTIATE_TEST_SUITE_P(DropAndClose, WebsocketLinkEnd,
                         ::testing::Values(LinkEnd{"drop", "close:1006:"},
                                           LinkEnd{"close", "close:4000:bye"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebsocketConnection, CloseBeforeOpenClosesRightAfterTheHandshake) {
    server.holdHandshake(true);
    probe.connection->connect(urlOf(server));
    ASSERT_TRUE(server.waitForCount("request", 1));
    probe.connection->close();
    EXPECT_FALSE(probe.connection->started());
    server.holdHandshake(false);
    ASSERT_TRUE(probe.waitFor("close:1000:"));
    EXPECT_EQ(probe.events(), (std::vector<std::string>{"open", "close:1000:"}));
    ASSERT_TRUE(server.waitForCount("end", 1));
}

TEST_F(WebsocketConnection, UnreachableServerAndWithheldHandshakeFailWithAnEmptyText) {
    probe.connection->set_limits({std::chrono::milliseconds(300), std::chrono::seconds(30)});
    server.holdHandshake(true);
    probe.connection->connect(urlOf(server));
    ASSERT_TRUE(probe.waitFor("fail:"));
    EXPECT_FALSE(probe.connection->started());

    // A port nobody listens on: the stand-in's port once it is gone.
    int port;
    {
        VLTest::StandIn gone;
        port = gone.port();
    }
    probe.connection->connect("ws://127.0.0.1:" + std::to_string(port) + "/websocket");
    ASSERT_TRUE(probe.waitFor("fail:", 2));
    probe.connection->connect("http://127.0.0.1:1/websocket");
    ASSERT_TRUE(probe.waitFor("fail:", 3));
    const auto events = probe.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "open"), 0);
}

// Two threads queue frames in turn, as the session's own thread and a board's thread do: the
// frames leave in the order they were queued, whichever thread queued them.
TEST(WebsocketConnectionConcurrency, FramesQueuedInTurnByTwoThreadsLeaveInThatOrder) {
    VLTest::StandIn server;
    ConnectionProbe probe;
    probe.connection->connect(urlOf(server));
    ASSERT_TRUE(probe.waitFor("open"));
    constexpr int kFrames = 2000;
    std::mutex lock;
    std::condition_variable turned;
    int next = 0;
    const auto sendTurns = [&](int parity) {
        for (;;) {
            std::unique_lock<std::mutex> guard(lock);
            turned.wait(guard, [&] { return next >= kFrames || next % 2 == parity; });
            if (next >= kFrames) return;
            probe.connection->send(std::to_string(next));
            ++next;
            turned.notify_all();
        }
    };
    std::thread even(sendTurns, 0), odd(sendTurns, 1);
    even.join();
    odd.join();
    ASSERT_TRUE(server.waitForCount("text", kFrames));
    const auto texts = server.texts("text");
    for (int i = 0; i < kFrames; ++i) ASSERT_EQ(texts[i], std::to_string(i)) << "frame " << i;
    probe.connection->close();
}

TEST(WebsocketConnectionConcurrency, SendsAndClosesFromSeveralThreadsWhileConnectionsComeAndGo) {
    VLTest::StandIn server;
    ConnectionProbe probe;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                probe.connection->send("t" + std::to_string(t) + "-" + std::to_string(i));
                if (i % 50 == 0) probe.connection->send_empty();
                if (t == 0 && i % 200 == 0) probe.connection->close();
                std::this_thread::yield();
            }
        });
    }
    for (int round = 0; round < 5; ++round) {
        probe.connection->connect(urlOf(server));
        server.waitFor([&](const nlohmann::json&) { return probe.connection->started(); },
                       std::chrono::milliseconds(200));
        if (round % 2) server.drop();
    }
    stop = true;
    for (auto& thread : threads) thread.join();
    probe.connection->close();
    // Every attempt ended in exactly one of its callbacks, and the server is left with none.
    ASSERT_TRUE(server.waitFor([](const nlohmann::json& records) {
        int opens = 0, ends = 0;
        for (const auto& entry : records) {
            opens += entry["kind"] == "open";
            ends += entry["kind"] == "end";
        }
        return opens == ends;
    }));
}

}  // namespace
