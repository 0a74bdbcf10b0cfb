#include "core/hub/action_hub.h"
#include "core/action/action_fragment.h"
#include "core/action/drawing_action.h"
#include "core/action/eraser_action.h"
#include "core/action/page_action.h"
#include "core/action/text_action.h"
#include "core/action/widget_action.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/stylus_point.h"
#include "core/hub/action_pipe.h"
#include "core/pipeline/action_data.h"
#include "core/pipeline/string_data.h"
#include "support/action_json.h"
#include "support/board_json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <typeinfo>
#include <vector>

using namespace VLCore;
using DataModel::StylusPoint;
using nlohmann::json;

namespace {

std::shared_ptr<DrawingAction> stroke(int sender, int id, bool hasMoreData = true) {
    auto action = std::make_shared<DrawingAction>();
    action->setSenderId(Guid(VLTest::idText(sender)));
    action->setId(Guid(VLTest::idText(id)));
    action->setHasMoreData(hasMoreData);
    action->appendSample(SequenceData<StylusPoint>(0, StylusPoint(1, 1, 0.5f), 1000));
    return action;
}

std::shared_ptr<ActionFragment<StylusPoint>> fragment(int sender, int id, int samples) {
    json message{{"packetType", 1},
                 {"_id", VLTest::idText(id)},
                 {"senderId", VLTest::idText(sender)},
                 {"sessionId", ""},
                 {"pageId", ""},
                 {"targetId", ""},
                 {"isFragment", true},
                 {"hasMoreData", true},
                 {"data", json::array()}};
    for (int i = 0; i < samples; ++i)
        message["data"].push_back(
            json{{"type", 1}, {"data", "5.000000,5.000000,0.5"}, {"occurTime", 1100 + i}}.dump());
    auto piece = std::make_shared<ActionFragment<StylusPoint>>();
    piece->fromJson(JsonData(message));
    return piece;
}

// An edit of text block 50 by sender 1: every edit carries the block's id.
std::shared_ptr<WidgetAction> edit(const std::string& text, int packetType = 17) {
    json message = VLTest::actionJson(packetType, VLTest::idText(50), VLTest::idText(1));
    message.update(VLTest::widgetJson("TextWidget", VLTest::idText(50), 9));
    message["widgetId"] = VLTest::idText(50);
    message["text"] = text;
    std::shared_ptr<WidgetAction> action;
    if (packetType == 17)
        action = std::make_shared<TextAction>();
    else
        action = std::make_shared<WidgetAction>();
    action->fromJson(JsonData(message));
    action->setLocal(false);
    return action;
}

// What waits in the pipe, oldest first: a text action by its text, the block's placement by
// "placed " and its text, a stroke by "stroke".
std::vector<std::string> waitingIn(ActionPipe& pipe) {
    std::vector<std::string> found;
    for (auto action = pipe.front(); action; pipe.pop(), action = pipe.front()) {
        const std::string text = action->toJson().value().value("text", "");
        found.push_back(action->getPacketType() == kPacketText     ? text
                        : action->getPacketType() == kPacketWidget ? "placed " + text
                                                                   : std::string("stroke"));
    }
    return found;
}

}  // namespace

TEST(ActionHubs, FilesEachSendersActionsInOrderInAPipeOfItsOwn) {
    ActionHub hub;
    EXPECT_FALSE(hub.findPipe(VLTest::idText(1), false));
    const auto first = stroke(1, 10);
    EXPECT_TRUE(hub.route(first));
    const auto pipe = hub.findPipe(VLTest::idText(1), false);
    ASSERT_TRUE(pipe);
    EXPECT_EQ(pipe->getKey(), VLTest::idText(1));

    EXPECT_TRUE(hub.route(stroke(1, 11)));
    EXPECT_TRUE(hub.route(stroke(2, 10))) << "the same id from another sender";
    EXPECT_EQ(pipe->size(), 2u);
    EXPECT_EQ(pipe->front(), first);
    EXPECT_EQ(hub.findPipe(VLTest::idText(2), false)->size(), 1u);
    hub.lock();
    EXPECT_EQ(hub.pipes().size(), 2u);
    hub.unlock();

    pipe->pop();
    EXPECT_EQ(pipe->front()->getId(), Guid(VLTest::idText(11)));
    pipe->pop();
    pipe->pop();
    EXPECT_FALSE(pipe->front());
}

TEST(ActionHubs, RefusesARepeatOfTheNewestWaitingActionOnly) {
    ActionHub hub;
    ASSERT_TRUE(hub.route(stroke(1, 10)));
    EXPECT_FALSE(hub.route(stroke(1, 10)));
    ASSERT_TRUE(hub.route(stroke(1, 11)));
    EXPECT_TRUE(hub.route(stroke(1, 10))) << "an equal id deeper in the queue does not count";
    EXPECT_EQ(hub.findPipe(VLTest::idText(1), false)->size(), 3u);
    EXPECT_EQ(hub.findPipe(VLTest::idText(1), false)->findLast(VLTest::idText(10))->getId(),
              Guid(VLTest::idText(10)));
}

TEST(ActionHubs, FragmentsMergeIntoTheNewestActionOfTheirSenderOrAreDropped) {
    ActionHub hub;
    EXPECT_TRUE(hub.route(fragment(1, 10, 2))) << "no pipe yet: dropped, still true";
    EXPECT_FALSE(hub.findPipe(VLTest::idText(1), false));

    const auto action = stroke(1, 10);
    ASSERT_TRUE(hub.route(action));
    EXPECT_TRUE(hub.route(fragment(1, 10, 2)));
    EXPECT_EQ(action->sampleCount(), 3u);
    EXPECT_TRUE(hub.route(fragment(1, 99, 4)));
    EXPECT_EQ(action->sampleCount(), 3u) << "another id leaves the action alone";
    EXPECT_TRUE(hub.route(fragment(2, 10, 4)));
    EXPECT_EQ(action->sampleCount(), 3u) << "another sender's fragment never reaches it";
    EXPECT_EQ(hub.findPipe(VLTest::idText(1), false)->size(), 1u) << "fragments are never queued";
}

// A page read after an erasure may have been made before the service applied it: the strokes
// the erasure names stay off this board though the erasure never ran, whether its page was not
// shown or it was dropped with the work waiting, and so do those of a fragment that came alone.
TEST(ActionHubs, StrokesAReceivedErasureNamesStayOffAPageReadLaterThoughItNeverRan) {
    const auto erasure = [](int id, std::vector<int> strokes, bool first) {
        json message =
            first
                ? VLTest::actionJson(kPacketEraser, VLTest::idText(id), VLTest::idText(1), true)
                : VLTest::fragmentJson(kPacketEraser, VLTest::idText(id), VLTest::idText(1), false);
        message["erasingResult"] = json::array();
        for (const int stroke : strokes) message["erasingResult"].push_back(VLTest::idText(stroke));
        message["data"] = json::array();
        std::shared_ptr<BaseAction> action;
        if (first)
            action = std::make_shared<EraserAction>();
        else
            action = std::make_shared<ActionFragment<Point>>();
        action->fromJson(JsonData(message));
        return action;
    };
    ActionHub hub;
    ASSERT_TRUE(hub.route(erasure(40, {1}, true)));
    ASSERT_TRUE(hub.route(erasure(40, {2}, false)));
    ASSERT_TRUE(hub.route(erasure(41, {3}, false))) << "a fragment without its action";
    hub.clear();

    DataModel::MarkableLayer page;
    json strokes = json::array();
    for (int id = 1; id <= 4; ++id)
        strokes.push_back(
            {{"strokeId", VLTest::idText(id)},
             {"pt", "1,1,1|2,2,2|"},
             {"order", id},
             {"pageNo", 1},
             {"penStyle", {{"strokeThickness", 1}, {"strokeColor", "#ff000000"}, {"penType", 0}}}});
    page.fromJson(JsonData(json{{"strokes", strokes}}));
    const auto kept = page.getStrokes();
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.count(Guid(VLTest::idText(4))), 1u);
}

// The executor pool's wake-up: whatever it may execute is announced, nothing else.
TEST(ActionHubs, AnnouncesEveryFiledActionAndFragment) {
    ActionHub hub;
    int arrivals = 0;
    hub.setArrivalListener([&] { ++arrivals; });
    EXPECT_TRUE(hub.route(fragment(1, 10, 2))) << "no pipe yet: dropped";
    EXPECT_EQ(arrivals, 0);
    const auto action = stroke(1, 10);
    EXPECT_TRUE(hub.route(action));
    EXPECT_FALSE(hub.route(action)) << "a repeat is not filed";
    EXPECT_EQ(arrivals, 1);
    EXPECT_TRUE(hub.route(fragment(1, 10, 2)));
    EXPECT_EQ(arrivals, 2);
    hub.setArrivalListener(nullptr);
    EXPECT_TRUE(hub.route(stroke(1, 11)));
    EXPECT_EQ(arrivals, 2);
}

TEST(ActionHubs, TakesOnlyActionData) {
    ActionHub hub;
    StringData text("{}");
    EXPECT_THROW(hub.process(&text), std::bad_cast);
    EXPECT_THROW(hub.process(nullptr), std::bad_cast);
    ActionData data(stroke(3, 1));
    EXPECT_TRUE(hub.process(&data));
    EXPECT_EQ(hub.findPipe(VLTest::idText(3), false)->size(), 1u);
    EXPECT_EQ(hub.inputType(), kDataAction);
    EXPECT_TRUE(hub.accepts(std::make_shared<ActionHub>()));
}

// Every edit of a text block carries the block's id: a newer one takes the place of the one
// waiting, while the same message again is a repeat. The oldest may be running, so an edit
// follows it instead.
TEST(ActionHubs, ANewerEditOfABlockReplacesTheWaitingOneAndARepeatIsDropped) {
    const struct {
        const char* name;
        bool strokeFirst;
        std::vector<std::string> edits;
        std::vector<bool> filed;
        std::vector<std::string> waiting;
    } cases[] = {
        {"newer edit", true, {"a", "b"}, {true, true}, {"stroke", "b"}},
        {"repeat", true, {"a", "a"}, {true, false}, {"stroke", "a"}},
        {"repeat of the newest after a replace",
         true,
         {"a", "b", "b"},
         {true, true, false},
         {"stroke", "b"}},
        {"behind the oldest", false, {"a", "b"}, {true, true}, {"a", "b"}},
        {"repeat of the oldest", false, {"a", "a"}, {true, false}, {"a"}},
        {"edits behind the block's placement",
         true,
         {"placed", "a", "b"},
         {true, true, true},
         {"stroke", "placed hello", "b"}},
        {"the placement again",
         true,
         {"placed", "placed"},
         {true, false},
         {"stroke", "placed hello"}},
    };
    for (const auto& c : cases) {
        ActionHub hub;
        if (c.strokeFirst) ASSERT_TRUE(hub.route(stroke(1, 10)));
        for (size_t i = 0; i < c.edits.size(); ++i) {
            // "placed": the block's placement, which says its first text, "hello".
            const auto action = c.edits[i] == "placed" ? edit("hello", 5) : edit(c.edits[i]);
            EXPECT_EQ(hub.route(action), c.filed[i]) << c.name << " " << i;
        }
        EXPECT_EQ(waitingIn(*hub.findPipe(VLTest::idText(1), false)), c.waiting) << c.name;
    }
}

TEST(ActionHubs, ThreeHundredEditsWaitAsTheLastOne) {
    ActionHub hub;
    ASSERT_TRUE(hub.route(stroke(1, 10)));
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(hub.route(edit("text " + std::to_string(i))));
    const auto pipe = hub.findPipe(VLTest::idText(1), false);
    EXPECT_EQ(pipe->size(), 2u);
    EXPECT_EQ(waitingIn(*pipe), (std::vector<std::string>{"stroke", "text 299"}));
}

// What waits is bounded in bytes over all senders together: past the bound the sender holding
// the most loses what it has waiting, the others keep theirs, and the page is asked for; the page
// that comes drops what was filed before it, which it holds.
TEST(ActionHubs, TheSenderThatFillsTheBoundLosesItsOwnWaitingActionsOnly) {
    ActionHub hub;
    int requests = 0;
    hub.setPageRequester([&] { ++requests; });
    const size_t strokeBytes = stroke(1, 1)->heldBytes();
    hub.setByteLimit(10 * strokeBytes);
    const auto waiting = [&](int sender) {
        std::lock_guard<ActionHub> lock(hub);
        const auto found = hub.pipes().find(VLTest::idText(sender));
        return found == hub.pipes().end() ? size_t{0} : found->second->size();
    };

    for (int i = 0; i < 10; ++i) ASSERT_TRUE(hub.route(stroke(1 + i % 2, 100 + i)));
    EXPECT_EQ(waiting(1) + waiting(2), 10u) << "at the bound nothing is dropped";
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(hub.route(fragment(2, 109, 3)));
    EXPECT_EQ(waiting(2), 0u) << "a fragment's samples count too";
    EXPECT_EQ(waiting(1), 5u);
    EXPECT_EQ(requests, 1);

    for (int i = 0; i < 25; ++i) ASSERT_TRUE(hub.route(stroke(3, 200 + i)));
    EXPECT_EQ(waiting(1), 5u) << "the flooder pays for every overflow";
    EXPECT_LE(waiting(3), 5u);
    EXPECT_EQ(requests, 1) << "the page asked for is awaited";

    ASSERT_TRUE(hub.route(VLTest::pageAction(7)));
    EXPECT_EQ(waiting(1) + waiting(3), 0u) << "the page holds what was filed before it";
    EXPECT_EQ(hub.findPipe(Guid().str(), false)->size(), 1u) << "the page itself waits";
    ASSERT_TRUE(hub.route(stroke(3, 301)));
    ASSERT_TRUE(hub.route(VLTest::pageAction(8)));
    EXPECT_EQ(waiting(3), 1u) << "a page turn after the answer drops nothing";
}

// Asks for the page are one a period for every cause together (overflows, and a board's own ask
// after sending again what a page lacked): a flood that overflows again and again costs the
// others one page load a period, and an ask that fell within the period is made once it passed,
// with the next action filed.
TEST(ActionHubs, AsksForThePageAtMostOnceAPeriodAndMakesAnOwedAskLater) {
    ActionHub hub;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    hub.setClock([&] { return now; });
    int requests = 0;
    hub.setPageRequester([&] { ++requests; });
    const size_t strokeBytes = stroke(1, 1)->heldBytes();
    hub.setByteLimit(4 * strokeBytes);

    int id = 1000;
    const auto flood = [&](int strokes) {
        for (int i = 0; i < strokes; ++i) ASSERT_TRUE(hub.route(stroke(9, ++id)));
    };
    ASSERT_TRUE(hub.route(stroke(1, 1)));
    flood(5);
    EXPECT_EQ(requests, 1);
    // The page comes at once; the flood goes on within the period.
    ASSERT_TRUE(hub.route(VLTest::pageAction(7)));
    ASSERT_TRUE(hub.route(stroke(1, 2)));
    for (int second = 1; second < 10; ++second) {
        now += std::chrono::seconds(1);
        flood(20);
    }
    EXPECT_EQ(requests, 1) << "within the period no second ask";
    EXPECT_EQ(hub.findPipe(VLTest::idText(1), false)->size(), 1u)
        << "the honest sender's stroke filed after the page is kept through every overflow";
    now += ActionHub::kPageRequestPeriod;
    ASSERT_TRUE(hub.route(stroke(1, 3)));
    EXPECT_EQ(requests, 2) << "the ask owed is made once the period passed";
    ASSERT_TRUE(hub.route(stroke(1, 4)));
    EXPECT_EQ(requests, 2) << "and only once";
    // A board that sent again what a page lacked asks to see the page once more, within the
    // same bound.
    hub.askForPage();
    EXPECT_EQ(requests, 2) << "within the period";
    now += ActionHub::kPageRequestPeriod;
    ASSERT_TRUE(hub.route(stroke(1, 5)));
    EXPECT_EQ(requests, 3) << "the ask owed is made once the period passed";
    now += ActionHub::kPageRequestPeriod;
    hub.askForPage();
    EXPECT_EQ(requests, 4) << "at once when none was made in the period";
}
