#include "core/command/ui_command.h"
#include "core/datamodel/page.h"
#include "core/hub/action_hub.h"
#include "core/hub/channel_board.h"
#include "core/md5.h"
#include "core/number_text.h"
#include "io/velorin_business_interface.h"
#include "io/velorin_menu_interface.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "session/session.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/gl_test_context.h"
#include "support/meeting_board.h"
#include "support/meeting_fixture.h"
#include "support/source_path.h"
#include "support/stand_in.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kEngineScreen = "PRIMARY";
constexpr int kEngineWidth = 2048;
constexpr int kEngineHeight = 1280;
constexpr int kEngineMouse = 4;
constexpr int kEngineEraser = 1;
const char* const kSenderA = "aaaaaaaa-0000-0000-0000-00000000000a";
const char* const kSessionA = "bbbbbbbb-0000-0000-0000-00000000a1a1";
const char* const kSenderB = "aaaaaaaa-0000-0000-0000-00000000000b";
const char* const kSessionB = "bbbbbbbb-0000-0000-0000-00000000b2b2";
const char* const kSenderC = "aaaaaaaa-0000-0000-0000-00000000000c";
const char* const kSessionC = "bbbbbbbb-0000-0000-0000-00000000c3c3";
const char* const kTopic = "cccccccc-0000-0000-0000-000000000001";
const char* const kTextBlock = "eeeeeeee-0000-0000-0000-000000000001";
const char* const kRoom = "room-1";

class TwoEngines : public VLTest::MeetingFixture {
protected:
    void SetUp() override {
        MeetingFixture::SetUp();
        ASSERT_TRUE(m_gl.isValid());
        VLIO::VelorinService::instance().setConfig(
            "LocalInputChain", VLTest::sourcePath("config/localInputChain.json").c_str());
    }
    void TearDown() override {
        VLIO::VelorinRenderInterface::releaseScreen(kEngineScreen);
        VLIO::VelorinBusinessInterface::leaveTopic(kTopic);
        VLIO::VelorinRenderInterface::releaseRenderer();
        MeetingFixture::TearDown();
    }

    // Board units in, as the canvas sends them: fractions of the canvas, one unit aside.
    void input(int event, float x, float y) {
        ASSERT_TRUE(VLIO::VelorinRenderInterface::handleInput(
            kEngineScreen, kEngineMouse, event, 1, (x - 1.0f) / kEngineWidth,
            (y + 1.0f) / kEngineHeight, 0.5f, m_time++, 0.0));
    }

    // A logs in and shows the meeting's board; the page shown is where A's messages go.
    void enterBoard() {
        ASSERT_EQ(VLIO::VelorinBusinessInterface::login(kSenderA, kSessionA), 0);
        VLIO::VelorinBusinessInterface::joinChatRoom(kSessionA, kRoom);
        ASSERT_TRUE(VLTest::joinMeetingBoard(kTopic, kEngineScreen, kEngineWidth, kEngineHeight));
        // The stand-in's page follows the join: a page turn asks for the page after its count
        // (one page), not after the count of the page set before it came.
        if (m_boardsRemembered)
            ASSERT_TRUE(VLTest::eventually([] {
                VLIO::VelorinRenderInterface::render(kEngineScreen);
                const auto board = VLCore::getChannelBoard();
                const auto page = board->getCurrentPage();
                return board->isCurrentPageShown() && page && page->getPageSum() == 1;
            }));
        m_pageId = VLCore::getChannelBoard()->getCurrentPage()->getId().str();
    }
    // A board message of A's, as its session sends it.
    void send(const std::string& message) {
        VLIO::VelorinService::instance().getSession()->send_action(message);
    }
    // The stand-in keeps the topic's pages as the board server does: a page asked for comes with
    // everything drawn on it.
    void rememberBoards() {
        nlohmann::json page = VLTest::pageJson(VLTest::idText(1));
        page["meetingId"] = kTopic;
        m_server.rememberBoard(page);
        m_boardsRemembered = true;
    }
    // Its log goes to that file, when one is named, instead of the lines the test reads: a peer
    // that logs while the test does not read would stop at a full pipe.
    std::unique_ptr<VLTest::ChildProcess> startPeer(const char* sender, const char* session,
                                                    const std::string& logPath = "") {
        auto peer = std::make_unique<VLTest::ChildProcess>(
            VLTest::builtProgram("tests/meeting_peer"),
            std::vector<std::string>{m_server.portText(), sender, session, kTopic, kRoom}, logPath);
        EXPECT_TRUE(peer->waitForText("ready")) << peer->output();
        return peer;
    }

    VLTest::GLTestContext m_gl{true, kEngineWidth, kEngineHeight};
    int m_time = 1000;
    std::string m_pageId;
    bool m_boardsRemembered = false;
};

bool hasNoSessionId(const std::string& text) {
    for (const std::string id : {kSessionA, kSessionB}) {
        std::string compact;
        for (char c : id)
            if (c != '-') compact += c;
        std::string upper = compact;
        for (char& c : upper) c = static_cast<char>(toupper(c));
        for (const std::string& spelling : {id, compact, upper})
            if (text.find(spelling) != std::string::npos) return false;
    }
    return true;
}

TEST_F(TwoEngines, AStrokeChatAndSignalsCrossToTheOtherProcess) {
    VLIO::VelorinMenuInterface::setEditMode(0, 0);
    VLIO::VelorinMenuInterface::setInkStyle(0, "#ff2060c0", 5);
    ASSERT_EQ(VLIO::VelorinBusinessInterface::login(kSenderA, kSessionA), 0);
    VLIO::VelorinBusinessInterface::joinChatRoom(kSessionA, kRoom);
    ASSERT_TRUE(VLTest::joinMeetingBoard(kTopic, kEngineScreen, kEngineWidth, kEngineHeight));

    VLTest::ChildProcess peer(VLTest::builtProgram("tests/meeting_peer"),
                              {m_server.portText(), kSenderB, kSessionB, kTopic, kRoom});
    ASSERT_TRUE(peer.waitForText("ready")) << peer.output();

    // The peer's stroke carries every sample as it was put in.
    std::string points;
    for (int i = 0; i < 25; ++i) {
        const float x = i < 24 ? 200.25f + 25.125f * static_cast<float>(i) : 800.75f;
        const float y = i < 24 ? 300.5f + static_cast<float>(i) : 330.25f;
        input(i == 0 ? 0 : i < 24 ? 1 : 2, x, y);
        points += VLCore::formatFloat(x) + "," + VLCore::formatFloat(y) + ",0.500000|";
    }
    VLTest::settleScreen(kEngineScreen);
    const auto drawn = VLTest::finishedStrokes();
    ASSERT_EQ(drawn.size(), 1u);
    // "stroke <_id> <pen style> <points>": this side's id and pen style, the input's points.
    const std::string expected = drawn[0].substr(0, drawn[0].rfind(' ') + 1) + points;
    EXPECT_NE(expected.find("\"strokeColor\":\"#ff2060c0\",\"strokeThickness\":5.0"),
              std::string::npos)
        << expected;
    EXPECT_EQ(VLIO::VelorinBusinessInterface::sendChatMessage(kSessionA, "{\"text\":\"hello\"}"),
              1);
    EXPECT_EQ(VLIO::VelorinBusinessInterface::sendSignal("offer-1"), 0);

    EXPECT_TRUE(peer.waitForText(expected)) << "same \"_id\", pen style and points:\n"
                                            << expected << "\n"
                                            << peer.output();
    EXPECT_TRUE(peer.waitForText("chat {\"text\":\"hello\"}"));
    EXPECT_TRUE(peer.waitForText("signal offer-1"));
    EXPECT_EQ(peer.finish(), 0) << peer.output();

    EXPECT_TRUE(hasNoSessionId(peer.output())) << "the peer's stdout and stderr";
    for (const auto& line : m_messages.messages()) EXPECT_TRUE(hasNoSessionId(line)) << line;
}

bool sameColour(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b) {
    for (size_t c = 0; c < a.size(); ++c)
        if (std::abs(a[c] - b[c]) > 3) return false;
    return true;
}

// However few samples a stroke keeps, it shows on both boards and the eraser takes it from both:
// a click, a press that jitters back, one move (what a busy GUI thread leaves of a quick stroke
// once it merged the moves), a release a unit from the press, two moves and ten samples.
TEST_F(TwoEngines, StrokesOfFewSamplesShowOnBothBoardsAndAreErased) {
    constexpr int kPress = 0, kMove = 1, kRelease = 2;
    struct Input {
        int event;
        float dx, dy;
    };
    struct Row {
        const char* what;
        std::vector<Input> inputs;
        size_t kept;
    };
    std::vector<Input> tenSamples = {{kPress, 0, 0}};
    for (int i = 1; i <= 8; ++i) tenSamples.push_back({kMove, 10.0f * i, 0});
    tenSamples.push_back({kRelease, 90, 0});
    const std::vector<Row> rows = {
        {"a click", {{kPress, 0, 0}, {kRelease, 0, 0}}, 1},
        {"a press that jitters back", {{kPress, 0, 0}, {kMove, 1, 0}, {kRelease, 0, 0}}, 1},
        {"one move, released there", {{kPress, 0, 0}, {kMove, 30, 40}, {kRelease, 30, 40}}, 2},
        {"a release a unit from the press", {{kPress, 0, 0}, {kRelease, 1, 0}}, 2},
        {"two moves", {{kPress, 0, 0}, {kMove, 20, 0}, {kMove, 40, 0}, {kRelease, 40, 0}}, 3},
        {"ten samples", tenSamples, 10},
    };
    // Each row starts at (kLeft, its y); its watched point lies inside the ink of any of them.
    constexpr float kLeft = 300;
    const auto rowY = [](size_t row) { return 200.0f + 130.0f * static_cast<float>(row); };
    const auto watchedX = static_cast<int>(kLeft) + 3;
    std::string watch;
    for (size_t row = 0; row < rows.size(); ++row)
        watch += std::to_string(watchedX) + "," + std::to_string(static_cast<int>(rowY(row))) + ";";

    VLIO::VelorinMenuInterface::setEditMode(0, 0);
    VLIO::VelorinMenuInterface::setInkStyle(0, "#ff000000", 16);
    ASSERT_EQ(VLIO::VelorinBusinessInterface::login(kSenderA, kSessionA), 0);
    ASSERT_TRUE(VLTest::joinMeetingBoard(kTopic, kEngineScreen, kEngineWidth, kEngineHeight));
    VLTest::ChildProcess peer(VLTest::builtProgram("tests/meeting_peer"),
                              {m_server.portText(), kSenderB, kSessionB, kTopic, kRoom, watch});
    ASSERT_TRUE(peer.waitForText("ready")) << peer.output();
    std::vector<std::array<uint8_t, 4>> before;
    for (size_t row = 0; row < rows.size(); ++row)
        before.push_back(m_gl.pixel(watchedX, static_cast<int>(rowY(row))));

    for (size_t row = 0; row < rows.size(); ++row)
        for (const Input& in : rows[row].inputs) input(in.event, kLeft + in.dx, rowY(row) + in.dy);
    VLTest::settleScreen(kEngineScreen);
    const std::vector<std::string> drawn = VLTest::finishedStrokes();
    ASSERT_EQ(drawn.size(), rows.size());
    const auto peerSays = [&](const std::string& start) {
        return peer.waitForLine([&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    for (size_t row = 0; row < rows.size(); ++row) {
        // A row's stroke starts at its y: the rows lie far apart.
        const auto line = std::find_if(drawn.begin(), drawn.end(), [&](const std::string& l) {
            const std::string first = VLTest::strokePoints(l).front();
            return std::fabs(VLCore::toFloat(first.substr(first.find(',') + 1)) - rowY(row)) < 1.0f;
        });
        ASSERT_NE(line, drawn.end()) << rows[row].what;
        EXPECT_EQ(VLTest::strokePoints(*line).size(), rows[row].kept) << rows[row].what;
        EXPECT_FALSE(sameColour(m_gl.pixel(watchedX, static_cast<int>(rowY(row))), before[row]))
            << rows[row].what << ": shown here";
        // The other board keeps the same samples and shows them.
        EXPECT_TRUE(peer.waitForText(*line)) << rows[row].what << "\n" << peer.output();
        EXPECT_TRUE(peerSays("inked " + std::to_string(row) + " "))
            << rows[row].what << ": shown there\n"
            << peer.output();
    }

    // The eraser drawn down across the start of each stroke takes it from both boards.
    VLIO::VelorinMenuInterface::setEditMode(5, kEngineEraser);
    for (size_t row = 0; row < rows.size(); ++row) {
        input(kPress, watchedX, rowY(row) - 25);
        input(kMove, watchedX, rowY(row));
        input(kMove, watchedX, rowY(row) + 25);
        input(kRelease, watchedX, rowY(row) + 25);
    }
    VLTest::settleScreen(kEngineScreen);
    EXPECT_TRUE(VLTest::finishedStrokes().empty());
    for (size_t row = 0; row < rows.size(); ++row) {
        EXPECT_TRUE(sameColour(m_gl.pixel(watchedX, static_cast<int>(rowY(row))), before[row]))
            << rows[row].what << ": erased here";
        EXPECT_TRUE(peerSays("cleared " + std::to_string(row)))
            << rows[row].what << ": erased there\n"
            << peer.output();
    }
    EXPECT_EQ(peer.finish(), 0) << peer.output();
}

// Samples tens of units apart, as a quick mouse leaves them (press, moves, release where the last
// move was): the ink turns at every corner and reaches the last sample, on the drawer's board and
// on another participant's. Before, the last one and a half segments were a straight wedge from
// the middle of the segment before: an L lost its corner, a zigzag its last peak.
TEST_F(TwoEngines, SparseStrokesReachEverySampleOnBothBoards) {
    constexpr int kPress = 0, kMove = 1, kRelease = 2;
    struct Point {
        float x, y;
    };
    struct Row {
        const char* what;
        std::vector<Point> samples;
        // Points on the stroke's path between samples that the ink covers too.
        std::vector<Point> between;
    };
    const std::vector<Row> rows = {
        {"an L of three samples", {{300, 200}, {300, 300}, {400, 300}}, {{375, 300}}},
        {"a zigzag of five", {{600, 200}, {650, 280}, {700, 200}, {750, 280}, {800, 200}}, {}},
        // A half circle about (1100, 300), radius 100.
        {"a quick arc of four", {{1000, 300}, {1050, 213.4f}, {1150, 213.4f}, {1200, 300}}, {}},
    };
    // The band starts square across its first sample, whose pixel it may leave out, and narrows
    // to a point at the last one: those two are watched a few units along the stroke.
    constexpr float kIntoTheStart = 2, kBackFromTheEnd = 5;
    struct Watched {
        std::string what;
        int x, y;
    };
    std::vector<Watched> watched;
    for (const Row& row : rows) {
        const size_t count = row.samples.size();
        // `by` units from sample `from` towards sample `to`.
        const auto along = [&](size_t from, size_t to, float by, const std::string& what) {
            const Point a = row.samples[from], b = row.samples[to];
            const float length = std::hypot(b.x - a.x, b.y - a.y);
            watched.push_back({std::string(row.what) + ", " + what,
                               static_cast<int>(a.x + by * (b.x - a.x) / length),
                               static_cast<int>(a.y + by * (b.y - a.y) / length)});
        };
        along(0, 1, kIntoTheStart, "its start");
        for (size_t i = 1; i + 1 < count; ++i) along(i, i + 1, 0, "sample " + std::to_string(i));
        along(count - 1, count - 2, kBackFromTheEnd, "its end");
        for (const Point& p : row.between)
            watched.push_back({std::string(row.what) + ", between samples", static_cast<int>(p.x),
                               static_cast<int>(p.y)});
    }
    std::string watch;
    for (const Watched& w : watched) watch += std::to_string(w.x) + "," + std::to_string(w.y) + ";";

    VLIO::VelorinMenuInterface::setEditMode(0, 0);
    VLIO::VelorinMenuInterface::setInkStyle(0, "#ff000000", 16);
    ASSERT_EQ(VLIO::VelorinBusinessInterface::login(kSenderA, kSessionA), 0);
    ASSERT_TRUE(VLTest::joinMeetingBoard(kTopic, kEngineScreen, kEngineWidth, kEngineHeight));
    VLTest::ChildProcess peer(VLTest::builtProgram("tests/meeting_peer"),
                              {m_server.portText(), kSenderB, kSessionB, kTopic, kRoom, watch});
    ASSERT_TRUE(peer.waitForText("ready")) << peer.output();
    std::vector<std::array<uint8_t, 4>> before;
    for (const Watched& w : watched) before.push_back(m_gl.pixel(w.x, w.y));

    for (const Row& row : rows) {
        input(kPress, row.samples.front().x, row.samples.front().y);
        for (size_t i = 1; i < row.samples.size(); ++i)
            input(kMove, row.samples[i].x, row.samples[i].y);
        input(kRelease, row.samples.back().x, row.samples.back().y);
    }
    VLTest::settleScreen(kEngineScreen);
    const std::vector<std::string> drawn = VLTest::finishedStrokes();
    ASSERT_EQ(drawn.size(), rows.size());
    for (const Row& row : rows)
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                                [&](const std::string& line) {
                                    return VLTest::strokePoints(line).size() == row.samples.size();
                                }))
            << row.what << ": every sample kept";
    for (size_t i = 0; i < watched.size(); ++i)
        EXPECT_FALSE(sameColour(m_gl.pixel(watched[i].x, watched[i].y), before[i]))
            << watched[i].what << " at " << watched[i].x << "," << watched[i].y << ": inked here";
    for (size_t i = 0; i < watched.size(); ++i)
        EXPECT_TRUE(peer.waitForLine([&](const std::string& l) {
            return l.rfind("inked " + std::to_string(i) + " ", 0) == 0;
        })) << watched[i].what
            << ": inked there\n"
            << peer.output();
    EXPECT_EQ(peer.finish(), 0) << peer.output();
}

// A participant that writes another's name on its board actions floods nobody's pipe: the
// service relays an action only under its connection's own account. Before, a flood in this
// participant's name let 1 of its 100 strokes through to the other side.
TEST_F(TwoEngines, AFloodUnderAnotherParticipantsNameSilencesNoOne) {
    constexpr int kStrokes = 100;
    constexpr int kFloodPerStroke = 50;
    VLIO::VelorinMenuInterface::setEditMode(0, 0);
    ASSERT_EQ(VLIO::VelorinBusinessInterface::login(kSenderA, kSessionA), 0);
    ASSERT_TRUE(VLTest::joinMeetingBoard(kTopic, kEngineScreen, kEngineWidth, kEngineHeight));
    VLTest::ChildProcess peer(VLTest::builtProgram("tests/meeting_peer"),
                              {m_server.portText(), kSenderB, kSessionB, kTopic, kRoom});
    ASSERT_TRUE(peer.waitForText("ready")) << peer.output();

    mardusk::whiteboard::service::session impostor;
    impostor.set_limits(VLTest::ampleLimits());
    impostor.set_topic_id(kTopic);
    ASSERT_EQ(impostor.login(kSenderC, kSessionC, ""), 0);
    int flooded = 0;
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
        for (int i = 0; i < kFloodPerStroke; ++i, ++flooded) {
            nlohmann::json action =
                VLTest::drawingJson(VLTest::idText(100000 + flooded), kSenderA, true);
            action["pageId"] = VLTest::idText(1);
            action["targetId"] = VLTest::idText(1);
            // A stroke begun and never ended holds its sender's pipe until it is taken as
            // stalled.
            action["data"] = nlohmann::json::array(
                {VLTest::sampleText(0, "10.000000,20.000000,0.500000", 1765600000000LL + flooded)});
            impostor.send_action(action.dump());
        }
        const float y = 100.0f + 10.0f * static_cast<float>(stroke);
        input(0, 200.0f, y);
        input(1, 400.0f, y + 2.0f);
        input(2, 600.0f, y + 4.0f);
        VLTest::settleScreen(kEngineScreen);
    }
    const auto drawn = VLTest::finishedStrokes();
    ASSERT_EQ(drawn.size(), static_cast<size_t>(kStrokes));
    std::set<std::string> missing(drawn.begin(), drawn.end());
    peer.waitForLine(
        [&](const std::string& line) {
            missing.erase(line);
            return missing.empty();
        },
        std::chrono::seconds(120));
    EXPECT_EQ(missing.size(), 0u) << "of " << kStrokes << " strokes, not on the other side";
    EXPECT_TRUE(m_server.waitFor([&](const nlohmann::json& records) {
        size_t refused = 0;
        for (const auto& record : records) refused += record.value("kind", "") == "refused";
        return refused == static_cast<size_t>(flooded);
    }));
    impostor.logout();
    EXPECT_EQ(peer.finish(), 0);
}

// A's message of packet type `packetType` for that id, as its session sends it on the page.
nlohmann::json messageOfA(int packetType, const std::string& id, const std::string& pageId) {
    nlohmann::json message = VLTest::actionJson(packetType, id, kSenderA);
    message["sessionId"] = kSessionA;
    message["meetingId"] = kTopic;
    message["pageId"] = pageId;
    message["targetId"] = pageId;
    return message;
}

// A stroke as its drawer's board sends it once it is whole: begin, moves and end in one message,
// the samples `gap` ms apart as they were recorded.
std::string strokeMessage(int n, int samples, int gap, const std::string& pageId) {
    char id[40];
    std::snprintf(id, sizeof id, "dddddddd-0000-0000-0000-%012d", n);
    nlohmann::json message = VLTest::drawingJson(id, kSenderA, false);
    message.update(messageOfA(1, id, pageId));
    const long long start = 1700000000000LL + static_cast<long long>(n) * samples * gap;
    for (int i = 0; i < samples; ++i) {
        const float x = 100.0f + static_cast<float>(n % 40 * 45 + i * 4);
        const float y = 100.0f + static_cast<float>(n / 40 % 25 * 40 + i * 3);
        const int type = i == 0 ? 0 : i == samples - 1 ? 2 : 1;
        message["data"].push_back(VLTest::sampleText(
            type, VLCore::formatFloat(x) + "," + VLCore::formatFloat(y) + ",0.500000",
            start + i * gap));
    }
    return message.dump();
}

// The text block's placement (packet type 5) or an edit of it (17): every edit carries the
// block's id and its whole state.
std::string textBlockMessage(int packetType, const std::string& text, const std::string& pageId) {
    nlohmann::json message = messageOfA(packetType, kTextBlock, pageId);
    message.update(VLTest::widgetJson("TextWidget", kTextBlock, 9));
    message["widgetId"] = kTextBlock;
    message["text"] = text;
    return message.dump();
}

// A picture of the served resource placed at (10, 20), 300 x 200, stacked by `order`.
std::string pictureMessage(const std::string& id, long long order, const nlohmann::json& resource,
                           const std::string& pageId) {
    nlohmann::json message = messageOfA(5, id, pageId);
    message.update(VLTest::imageWidgetJson(id, order));
    message["resourceInfo"] = resource;
    return message.dump();
}

// One move, scale or turn of the widget, grab to release, in one message: its corners go from
// where they were to `to` ({x0, y0, x1, y1}) in three samples a millisecond apart.
std::string moveMessage(int n, const std::string& widget, const std::array<float, 4>& from,
                        const std::array<float, 4>& to, const std::string& pageId) {
    char id[40];
    std::snprintf(id, sizeof id, "ffffffff-0000-0000-0000-%012d", n);
    nlohmann::json message = messageOfA(3, id, pageId);
    message["targetId"] = widget;
    message["parentId"] = pageId;
    message["isWidget"] = true;
    const auto corners = [](const std::array<float, 4>& c) {
        return nlohmann::json{{"x0", c[0]}, {"y0", c[1]}, {"x1", c[2]}, {"y1", c[3]}};
    };
    const long long time = 1700000000000LL + n * 3LL;
    message["data"] = {VLTest::sampleText(0, corners(from), time),
                       VLTest::sampleText(1, corners(to), time + 1),
                       VLTest::sampleText(2, corners(to), time + 2)};
    return message.dump();
}

// The stroke ids the peer has reported: each once, however often the stroke was reported.
bool strokeIdsShown(VLTest::ChildProcess& peer, std::set<std::string>& ids, size_t expected,
                    std::chrono::seconds limit) {
    return peer.waitForLine(
        [&](const std::string& line) {
            if (line.rfind("stroke ", 0) == 0) ids.insert(line.substr(7, line.find(' ', 7) - 7));
            return ids.size() >= expected;
        },
        limit);
}

// Waits until the peer has reported that many strokes; `seen` keeps each stroke's line once, as
// every wait reads the lines from the first.
bool strokesShown(VLTest::ChildProcess& peer, std::set<std::string>& seen, size_t expected,
                  std::chrono::seconds limit) {
    return peer.waitForLine(
        [&](const std::string& line) {
            if (line.rfind("stroke ", 0) == 0) seen.insert(line);
            return seen.size() >= expected;
        },
        limit);
}

// The peer's answer to "drawn strokes": "drawn strokes <n>", empty when none came.
std::string drawnStrokes(VLTest::ChildProcess& peer) {
    std::string drawn;
    if (!peer.writeLine("drawn strokes")) return drawn;
    peer.waitForLine([&](const std::string& line) {
        if (line.rfind("drawn strokes ", 0) == 0) drawn = line;
        return !drawn.empty();
    });
    return drawn;
}

}  // namespace

// A burst of strokes (a reconnect's held frames, a fast sender) reaches a live participant
// whole: its board catches up with the backlog instead of replaying it at the recorded pace.
TEST_F(TwoEngines, ABurstOfThousandsOfStrokesArrivesWholeOnALiveParticipant) {
    enterBoard();
    const auto peer = startPeer(kSenderB, kSessionB);
    std::set<std::string> strokes;
    // One stroke first: the peer is past its joining and gets what follows live.
    send(strokeMessage(0, 6, 8, m_pageId));
    ASSERT_TRUE(strokesShown(*peer, strokes, 1, std::chrono::seconds(60))) << peer->output();

    const struct {
        int strokes;
        int samples;
        int gap;
    } bursts[] = {{4000, 6, 8}, {3000, 10, 16}};
    int sent = 1;
    for (const auto& burst : bursts) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < burst.strokes; ++i)
            send(strokeMessage(sent + i, burst.samples, burst.gap, m_pageId));
        sent += burst.strokes;
        ASSERT_TRUE(
            strokesShown(*peer, strokes, static_cast<size_t>(sent), std::chrono::seconds(240)))
            << burst.strokes << " strokes of " << burst.samples << " samples: " << strokes.size()
            << " of " << sent << " shown";
        std::cout << burst.strokes << " strokes of " << burst.samples << " samples " << burst.gap
                  << " ms apart shown whole after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count()
                  << " ms\n";
    }
    EXPECT_EQ(peer->finish(), 0);
}

// The service acknowledges nothing: a stroke written as the link drops may never be read. Once
// the drawer registers anew it sends the strokes written shortly before the loss again: the lost
// one reaches the other participant and stays on the drawer's board after its re-entry, and the
// one the service did read is drawn once everywhere, on a late participant too.
TEST_F(TwoEngines, AStrokeLostUnreadAsTheLinkDropsIsSentAgainAndDrawnOnce) {
    rememberBoards();
    enterBoard();
    const auto peer = startPeer(kSenderB, kSessionB);
    std::set<std::string> strokes;
    send(strokeMessage(0, 6, 8, m_pageId));
    ASSERT_TRUE(strokesShown(*peer, strokes, 1, std::chrono::seconds(60))) << peer->output();

    const auto session = VLIO::VelorinService::instance().getSession();
    m_server.loseNext(kSessionA);
    send(strokeMessage(1, 6, 8, m_pageId));
    ASSERT_TRUE(VLTest::eventually([&] { return !session->registered(); }));
    ASSERT_EQ(VLIO::VelorinBusinessInterface::login(kSenderA, kSessionA), 0);
    ASSERT_TRUE(VLIO::VelorinBusinessInterface::joinTopic(kTopic));

    // Its page comes anew and replaces the board.
    EXPECT_TRUE(VLTest::eventually([] {
        VLIO::VelorinRenderInterface::render(kEngineScreen);
        return VLTest::finishedStrokes().size() == 2;
    })) << VLTest::finishedStrokes().size();
    EXPECT_EQ(VLTest::drawnStrokeElements(), 2u);
    EXPECT_TRUE(strokesShown(*peer, strokes, 2, std::chrono::seconds(60))) << peer->output();
    const auto late = startPeer(kSenderC, kSessionC);
    std::set<std::string> lateStrokes;
    EXPECT_TRUE(strokesShown(*late, lateStrokes, 2, std::chrono::seconds(60))) << late->output();
    for (VLTest::ChildProcess* participant : {peer.get(), late.get()})
        EXPECT_EQ(drawnStrokes(*participant), "drawn strokes 2") << participant->output();
    EXPECT_EQ(peer->finish(), 0);
    EXPECT_EQ(late->finish(), 0);
}

// Every edit of a text block carries the block's id: edited 300 times at once while a slow stroke
// of the same sender runs, the block shows its last text on a live participant, and on one who
// comes later and gets the edits in a burst.
TEST_F(TwoEngines, ATextBlockEditedManyTimesShowsItsLastTextOnTheLiveAndALateParticipant) {
    rememberBoards();
    enterBoard();
    const auto live = startPeer(kSenderB, kSessionB);
    std::set<std::string> strokes;
    send(strokeMessage(0, 6, 8, m_pageId));
    ASSERT_TRUE(strokesShown(*live, strokes, 1, std::chrono::seconds(60))) << live->output();

    // A stroke recorded over four seconds runs while the edits come: they wait behind it.
    send(strokeMessage(1, 80, 50, m_pageId));
    send(textBlockMessage(5, "edit 0", m_pageId));
    for (int i = 1; i <= 300; ++i)
        send(textBlockMessage(17, "edit " + std::to_string(i), m_pageId));
    const std::string last = std::string("text ") + kTextBlock + " edit 300";
    EXPECT_TRUE(live->waitForText(last)) << live->output();

    const auto late = startPeer(kSenderC, kSessionC);
    EXPECT_TRUE(late->waitForText(last)) << late->output();
    EXPECT_EQ(late->finish(), 0);
    EXPECT_EQ(live->finish(), 0);
}

// Whatever a page document can say of a widget reaches a participant who comes late folded into
// the page: a picture moved 300 times, one scaled, one turned, one deleted and a text block edited
// 300 times lie and read the same on a live participant and on a late one, who gets the page
// instead of hundreds of messages.
TEST_F(TwoEngines, WidgetChangesShowTheSameOnTheLiveAndALateParticipant) {
    nlohmann::json page = VLTest::pageJson(VLTest::idText(1));
    page["meetingId"] = kTopic;
    m_server.rememberBoard(page);
    const std::string picturePath = VLTest::sourcePath("assets/Eraser.png");
    enterBoard();
    const auto live = startPeer(kSenderB, kSessionB);
    std::set<std::string> strokes;
    send(strokeMessage(0, 6, 8, m_pageId));
    ASSERT_TRUE(strokesShown(*live, strokes, 1, std::chrono::seconds(60))) << live->output();

    // Every picture starts at (10, 20)-(310, 220), stacked under the text block as it arrives:
    // both boards show them in one order.
    const std::array<float, 4> placed = {10, 20, 310, 220};
    struct Row {
        std::string widget;
        // The corners it is moved to, one move each.
        std::vector<std::array<float, 4>> moves;
        bool deleted = false;
    };
    std::vector<Row> rows = {
        {VLTest::idText(101), {}, false},                        // moved 300 times
        {VLTest::idText(102), {{100, 600, 700, 1000}}, false},   // scaled to twice its size
        {VLTest::idText(103), {{1500, 300, 1300, 600}}, false},  // turned a quarter
        {VLTest::idText(104), {}, true},
    };
    for (int i = 1; i <= 300; ++i) {
        const float x = 10.0f + 4.0f * static_cast<float>(i),
                    y = 20.0f + 3.0f * static_cast<float>(i);
        rows[0].moves.push_back({x, y, x + 300, y + 200});
    }
    std::string expected = "widgets";
    int moves = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        const std::string resource = VLTest::idText(201 + static_cast<int>(row));
        m_server.serveFile(resource, picturePath);
        send(pictureMessage(
            rows[row].widget, 5 + static_cast<long long>(row),
            VLTest::resourceJson(resource, "Image", picturePath, VLCore::fileMd5(picturePath)),
            m_pageId));
        std::array<float, 4> at = placed;
        for (const auto& to : rows[row].moves) {
            send(moveMessage(++moves, rows[row].widget, at, to, m_pageId));
            at = to;
        }
        if (rows[row].deleted) {
            nlohmann::json removal = messageOfA(11, VLTest::idText(300 + moves), m_pageId);
            removal["CommandCode"] = 1;
            removal["CommandParameter"] = rows[row].widget;
            send(removal.dump());
            continue;
        }
        expected += " " + rows[row].widget;
        for (size_t c = 0; c < at.size(); ++c)
            expected += (c == 0 ? " " : ",") + std::to_string(std::lround(at[c]));
    }
    send(textBlockMessage(5, "edit 0", m_pageId));
    for (int i = 1; i <= 300; ++i)
        send(textBlockMessage(17, "edit " + std::to_string(i), m_pageId));
    expected += std::string(" ") + kTextBlock + " 10,20,310,220";
    const std::string lastText = std::string("text ") + kTextBlock + " edit 300";

    EXPECT_TRUE(live->waitForText(expected)) << expected << "\n" << live->output();
    EXPECT_TRUE(live->waitForText(lastText)) << live->output();

    const auto late = startPeer(kSenderC, kSessionC);
    EXPECT_TRUE(late->waitForText(expected)) << expected << "\n" << late->output();
    EXPECT_TRUE(late->waitForText(lastText)) << late->output();
    const size_t sentLate =
        m_server.command({{"cmd", "boardStatus"}})["status"]["sent"].value(kSessionC, 0);
    EXPECT_GE(sentLate, 1u);
    EXPECT_LE(sentLate, 3u) << "the late participant gets the page, not every change";
    EXPECT_EQ(late->finish(), 0);
    EXPECT_EQ(live->finish(), 0);
}

// A participant that shares its screen places a live video on the page; when its program ends
// without removing it, the service removes it for it: the live participant sees it go, and one
// who comes later never gets it.
TEST_F(TwoEngines, ALiveVideoGoesWithTheSessionOfItsSharer) {
    const char* const sharerAccount = "aaaaaaaa-0000-0000-0000-00000000000d";
    const char* const sharerSession = "bbbbbbbb-0000-0000-0000-00000000d4d4";
    const std::string video = VLTest::idText(401);
    nlohmann::json page = VLTest::pageJson(VLTest::idText(1));
    page["meetingId"] = kTopic;
    m_server.rememberBoard(page);
    enterBoard();
    const auto live = startPeer(kSenderB, kSessionB);

    mardusk::whiteboard::service::session sharer;
    sharer.set_limits(VLTest::ampleLimits());
    sharer.set_topic_id(kTopic);
    ASSERT_EQ(sharer.login(sharerAccount, sharerSession, ""), 0);
    nlohmann::json placed = VLTest::actionJson(5, video, sharerAccount);
    placed.update(VLTest::widgetJson("LiveVideoWidget", video, 11));
    placed["sessionId"] = sharerSession;
    placed["meetingId"] = kTopic;
    placed["pageId"] = m_pageId;
    placed["targetId"] = m_pageId;
    sharer.send_action(placed.dump());
    send(textBlockMessage(5, "stays", m_pageId));
    // The video and the block come over two connections: either may be listed first.
    const auto shown = [](const std::string& id) { return " " + id + " 10,20,310,220"; };
    const auto both = [&](const std::string& line) {
        return line.rfind("widgets ", 0) == 0 &&
               line.size() == 7 + shown(video).size() + shown(kTextBlock).size() &&
               line.find(shown(video)) != std::string::npos &&
               line.find(shown(kTextBlock)) != std::string::npos;
    };
    const std::string withoutVideo = "widgets" + shown(kTextBlock);
    EXPECT_TRUE(live->waitForLine(both)) << live->output();

    sharer.logout();
    EXPECT_TRUE(live->waitForText(withoutVideo)) << live->output();
    const auto late = startPeer(kSenderC, kSessionC);
    EXPECT_TRUE(late->waitForText(withoutVideo)) << late->output();
    EXPECT_FALSE(late->output().find(video) != std::string::npos) << late->output();
    EXPECT_EQ(late->finish(), 0);
    EXPECT_EQ(live->finish(), 0);
}

// A receiver that cannot keep up with a burst drops what waits past its bound and asks the
// meeting for its page again: the page's document brings every stroke, those dropped too.
TEST_F(TwoEngines, AReceiverPastItsBoundAsksForThePageAgainAndEndsWithEveryStroke) {
    constexpr int kBurst = 1500;
    // A few dozen of these strokes; the product's bound would take tens of thousands.
    const std::string bound = "waiting bytes " + std::to_string(64 * 1024);
    rememberBoards();
    enterBoard();
    const auto peer = startPeer(kSenderB, kSessionB, m_dir.file("peer.log"));
    std::set<std::string> ids;
    send(strokeMessage(0, 6, 8, m_pageId));
    ASSERT_TRUE(strokeIdsShown(*peer, ids, 1, std::chrono::seconds(60))) << peer->output();
    const auto joinsOfB = [&] {
        size_t joins = 0;
        for (const auto& request : m_server.requests())
            joins += request.find("/meeting/join?") != std::string::npos &&
                     request.find(kSessionB) != std::string::npos;
        return joins;
    };
    // The receiver's board runs nothing meanwhile: however fast the machine, the burst outgrows
    // the bound.
    for (const std::string& command : {bound, std::string("executor stop")}) {
        ASSERT_TRUE(peer->writeLine(command));
        ASSERT_TRUE(peer->waitForText(command == bound ? bound : "executor stopped"))
            << peer->output();
    }

    // The burst reaches the receiver at once: the stand-in holds it back until it has it all.
    m_server.holdRelay(kSessionB, true);
    for (int i = 1; i <= kBurst; ++i) send(strokeMessage(i, 6, 8, m_pageId));
    ASSERT_TRUE(VLTest::eventually([&] { return m_server.boardActions(kTopic) >= kBurst + 1; }));
    // The requests from here on: the receiver asks for the page again; once more when, on a
    // loaded machine, reading the burst ahead of the page outlasts the retry period.
    m_server.command({{"cmd", "clear"}});
    const auto released = std::chrono::steady_clock::now();
    m_server.holdRelay(kSessionB, false);
    EXPECT_TRUE(VLTest::eventually([&] { return joinsOfB() >= 1; }));

    ASSERT_TRUE(peer->writeLine("executor start"));
    EXPECT_TRUE(strokeIdsShown(*peer, ids, kBurst + 1, std::chrono::seconds(180)))
        << ids.size() << " of " << kBurst + 1 << " strokes shown";
    // Every one of them on the page it now shows, not only seen once.
    ASSERT_TRUE(peer->writeLine("strokes"));
    const std::string whole = "strokes " + std::to_string(kBurst + 1);
    EXPECT_TRUE(peer->waitForLine([&](const std::string& line) {
        if (line.rfind("strokes ", 0) == 0 && line != whole) peer->writeLine("strokes");
        return line == whole;
    })) << "the page shown lacks strokes seen before";
    // Each drawn once, though a page asked for again brings strokes the board holds already.
    EXPECT_EQ(drawnStrokes(*peer), "drawn strokes " + std::to_string(kBurst + 1));
    // Not once per overflow: again only once the page asked for has been awaited that long.
    const auto awaited = std::chrono::steady_clock::now() - released;
    EXPECT_LE(joinsOfB(), static_cast<size_t>(1 + awaited / VLCore::ActionHub::kPageRequestPeriod))
        << std::chrono::duration_cast<std::chrono::milliseconds>(awaited).count() << " ms";
    EXPECT_EQ(peer->finish(), 0);
}

// A receiver whose GUI thread stands still for 20 s as a page turns (as while a document's page
// loads) ends with every stroke drawn on the new page meanwhile at a person's pace.
TEST_F(TwoEngines, AReceiverWhoseGuiIsBlockedDuringAPageTurnEndsWithEveryStroke) {
    constexpr int kBlockMs = 20000;
    constexpr auto kFrame = std::chrono::milliseconds(16);
    constexpr int kStrokeSamples = 20;
    constexpr auto kPause = std::chrono::milliseconds(250);
    VLIO::VelorinMenuInterface::setEditMode(0, 0);
    rememberBoards();
    enterBoard();
    const auto peer = startPeer(kSenderB, kSessionB, m_dir.file("peer.log"));
    ASSERT_TRUE(peer->writeLine("block at page turn " + std::to_string(kBlockMs)));

    VLIO::VelorinMenuInterface::sendUICommand(VLCore::Command::kNewPage, "0");
    const auto board = VLCore::getChannelBoard();
    ASSERT_TRUE(VLTest::eventually([&] {
        VLIO::VelorinRenderInterface::render(kEngineScreen);
        const auto page = board->getCurrentPage();
        return board->isCurrentPageShown() && page && page->getId().str() != m_pageId;
    }));
    // The new page slides in: drawing starts once it lies still.
    ASSERT_TRUE(
        VLTest::eventually([] { return !VLIO::VelorinRenderInterface::render(kEngineScreen); }));
    ASSERT_TRUE(peer->waitForText("blocked")) << peer->output();

    // Strokes one below the other, each sample a frame after the last, until the peer goes on.
    // Reads what the peer said meanwhile, for a few milliseconds at most.
    const auto unblocked = [&] {
        return peer->waitForLine([](const std::string& line) { return line == "unblocked"; },
                                 std::chrono::milliseconds(20));
    };
    int strokes = 0;
    for (; strokes == 0 || !unblocked(); ++strokes) {
        const float y = 100.0f + 30.0f * static_cast<float>(strokes % 35);
        const float x = 200.0f + 400.0f * static_cast<float>(strokes / 35);
        for (int i = 0; i < kStrokeSamples; ++i) {
            m_time += static_cast<int>(kFrame.count()) - 1;
            input(i == 0 ? 0 : i + 1 < kStrokeSamples ? 1 : 2, x + 15.0f * i, y + (i % 2));
            VLIO::VelorinRenderInterface::render(kEngineScreen);
            std::this_thread::sleep_for(kFrame);
        }
        std::this_thread::sleep_for(kPause);
    }
    VLTest::settleScreen(kEngineScreen);
    const auto drawn = VLTest::finishedStrokes();
    ASSERT_EQ(drawn.size(), static_cast<size_t>(strokes));
    std::set<std::string> missing(drawn.begin(), drawn.end());
    peer->waitForLine(
        [&](const std::string& line) {
            missing.erase(line);
            return missing.empty();
        },
        std::chrono::seconds(120));
    EXPECT_EQ(missing.size(), 0u) << "of " << strokes << " strokes, not on the other board";
    EXPECT_EQ(peer->finish(), 0);
}
