#include "session/unconfirmed_actions.h"

#include "session/message_codec.h"
#include "session/session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using mardusk::whiteboard::service::action_of_frame;
using mardusk::whiteboard::service::compress_message;
using mardusk::whiteboard::service::sync_action_frame;
using mardusk::whiteboard::service::unconfirmed_actions;
using nlohmann::json;

// A frame of a stroke (packet 1), an erasure (15) or another action, on page "p1" unless told.
std::string frame(const char* id, int packetType, bool fragment, json extra = json::object(),
                  const char* page = "p1") {
    json action = {{"_id", id},
                   {"packetType", packetType},
                   {"isFragment", fragment},
                   {"hasMoreData", false},
                   {"pageId", page}};
    action.update(extra);
    return sync_action_frame("topic", "session", compress_message(action.dump()));
}

// What left again, each frame by its action's id.
std::vector<std::string> ids(const std::vector<std::string>& frames) {
    std::vector<std::string> found;
    for (const auto& text : frames) found.push_back(action_of_frame(text).value("_id", ""));
    return found;
}

json page(std::vector<std::string> strokes, const char* id = "p1", int number = 1) {
    json ink = json::array();
    for (const auto& stroke : strokes) ink.push_back({{"strokeId", stroke}, {"pt", ""}});
    return {{"packetType", 4}, {"pageId", id}, {"pageNo", number}, {"strokes", ink}};
}

// A request made on page "p1" (number 1) for page number `asked`.
std::string pageRequest(const char* id, const char* asked) {
    return frame(id, 11, false, {{"CommandCode", 9}, {"CommandParameter", asked}});
}

// A page holding a picture with a text block "w1" on it.
json pageWithBlockOnPicture() {
    json document = page({});
    document["widgets"] = {{{"_id", "picture"}, {"widgets", {{{"_id", "w1"}}}}}};
    return document;
}

}  // namespace

// The page is the service's word: after a loss, what it lacks leaves again unless erased by
// anyone, an erasure whose target it still holds leaves again, so does a widget placed that it
// lacks, and what it holds is settled. A page request leaves again only while the page it was
// made on is still shown.
TEST(UnconfirmedActions, ThePageAfterALossSettlesWhatLeavesAgain) {
    const std::set<std::string> erasedElsewhere = {"byOther"};
    const auto erased = [&](const std::string& id) { return erasedElsewhere.count(id) != 0; };
    const struct {
        const char* what;
        std::vector<std::string> written;
        json page;
        std::vector<std::string> again;
    } cases[] = {
        {"a stroke the page lacks, whole",
         {frame("s1", 1, false), frame("s1", 1, true)},
         page({}),
         {"s1", "s1"}},
        {"a stroke the page holds",
         {frame("s1", 1, false), frame("s1", 1, true)},
         page({"s1"}),
         {}},
        {"a stroke another erased", {frame("byOther", 1, false)}, page({}), {}},
        {"a stroke this board erased",
         {frame("s1", 1, false), frame("e1", 15, false, {{"erasingResult", {"s1"}}})},
         page({}),
         {}},
        {"an erasure whose target the page holds",
         {frame("e1", 15, false, {{"erasingResult", {"t1"}}})},
         page({"t1"}),
         {"e1"}},
        {"a stroke before a clearing",
         {frame("s1", 1, false), frame("c1", 11, false, {{"CommandCode", 12}})},
         page({}),
         {}},
        {"a move of a widget the page lacks", {frame("m1", 3, false)}, page({}), {}},
        {"a widget placed that the page lacks",
         {frame("w1", 5, false, {{"widgetType", "ImageWidget"}})},
         page({}),
         {"w1"}},
        {"a widget placed that the page holds on another",
         {frame("w1", 5, false, {{"widgetType", "TextWidget"}})},
         pageWithBlockOnPicture(),
         {}},
        {"a widget's later change is never sent again", {frame("w1", 5, true)}, page({}), {}},
        {"another page's stroke waits for its page",
         {frame("s1", 1, false, json::object(), "p2")},
         page({}),
         {}},
        {"a page request nobody served", {pageRequest("r1", "2")}, page({}), {"r1"}},
        {"a page request served", {pageRequest("r1", "2")}, page({}, "p2", 2), {}},
        {"a page request overtaken by another's turn",
         {pageRequest("r1", "2")},
         page({}, "p3", 3),
         {}},
        {"a request for the page shown", {pageRequest("r1", "1")}, page({}), {}},
    };
    for (const auto& c : cases) {
        unconfirmed_actions actions(1 << 20);
        for (const auto& text : c.written) actions.add(text);
        actions.mark_lost({});
        EXPECT_EQ(ids(actions.reconcile(c.page, erased)), c.again) << c.what;
    }
}

// Without a loss a stroke the page lacks may still be on its way: it is kept, and settled by the
// page after the next loss. A frame the connection never wrote leaves with the held ones instead.
TEST(UnconfirmedActions, KeepsWhatAPageCannotSettleYet) {
    const auto nobody = [](const std::string&) { return false; };
    unconfirmed_actions actions(1 << 20);
    actions.add(frame("s1", 1, false));
    actions.add(frame("s2", 1, false));
    actions.add(frame("s3", 1, false));
    EXPECT_TRUE(actions.reconcile(page({"s2"}), nobody).empty());
    actions.mark_lost({frame("s3", 1, false)});
    EXPECT_EQ(ids(actions.reconcile(page({}), nobody)), (std::vector<std::string>{"s1"}));
    EXPECT_TRUE(actions.reconcile(page({}), nobody).empty()) << "settled once";
}

// Bounded in bytes by whole actions, and the loss of any is told.
TEST(UnconfirmedActions, ForgetsTheOldestWholeWhenFull) {
    const auto nobody = [](const std::string&) { return false; };
    const std::vector<std::string> first = {frame("s1", 1, false), frame("s1", 1, true),
                                            frame("s2", 1, false)};
    size_t bytes = 0;
    for (const auto& text : first) bytes += text.size();
    unconfirmed_actions actions(bytes);
    for (const auto& text : first) actions.add(text);
    EXPECT_FALSE(actions.take_forgotten());
    actions.add(frame("s3", 1, false));
    EXPECT_TRUE(actions.take_forgotten());
    EXPECT_FALSE(actions.take_forgotten());
    actions.mark_lost({});
    EXPECT_EQ(ids(actions.reconcile(page({}), nobody)), (std::vector<std::string>{"s2", "s3"}));
}

// The rest of a stroke under way at the loss waits for the page with its start: alone, it would
// reach the service as a tail of a stroke whose middle it never read, and end it short.
TEST(UnconfirmedActions, TheRestOfAStrokeUnderWayLeavesWithItsStart) {
    const auto nobody = [](const std::string&) { return false; };
    unconfirmed_actions actions(1 << 20);
    actions.add(frame("s1", 1, false));
    actions.add(frame("s2", 1, false));
    EXPECT_FALSE(actions.adopt(frame("s1", 1, true), "s1", true)) << "no loss yet";
    actions.mark_lost({});
    EXPECT_TRUE(actions.awaits_page());
    EXPECT_TRUE(actions.adopt(frame("s1", 1, true), "s1", true));
    EXPECT_FALSE(actions.adopt(frame("s3", 1, true), "s3", true));
    EXPECT_EQ(ids(actions.reconcile(page({"s2"}), nobody)), (std::vector<std::string>{"s1", "s1"}));
    EXPECT_FALSE(actions.awaits_page());
    EXPECT_FALSE(actions.adopt(frame("s1", 1, true), "s1", true)) << "settled";
}

// An action begun anew is one of the same id and kind: a text edit bears the id of the block it
// changes, and the block's placement, lost with its link, still leaves again.
TEST(UnconfirmedActions, BegunAnewOnlyByAnActionOfItsKind) {
    const auto nobody = [](const std::string&) { return false; };
    const struct {
        const char* what;
        std::string written;
        const char* id;
        int packetType;
        std::vector<std::string> again;
    } cases[] = {
        {"a stroke begun anew", frame("s1", 1, false), "s1", 1, {}},
        {"a block placed, then edited",
         frame("w1", 5, false, {{"widgetType", "TextWidget"}}),
         "w1",
         17,
         {"w1"}},
        {"a block placed anew", frame("w1", 5, false, {{"widgetType", "TextWidget"}}), "w1", 5, {}},
    };
    for (const auto& c : cases) {
        unconfirmed_actions actions(1 << 20);
        actions.add(c.written);
        actions.mark_lost({});
        actions.forget(c.id, c.packetType);
        EXPECT_EQ(actions.awaits_page(), !c.again.empty()) << c.what;
        EXPECT_EQ(ids(actions.reconcile(page({}), nobody)), c.again) << c.what;
    }
}

namespace {

json with(json value, const json& more) {
    value.update(more);
    return value;
}

// The bounds every edit below gives block "b1", as a board writes them.
json editedBounds() {
    return {{"left", 400.0}, {"top", 300.0}, {"width", 300.0}, {"height", 80.0}};
}

// An edit of block "b1" to `text`, stamped at `time` by `sender` (unstamped at 0).
json textEdit(const char* text, uint64_t time, const char* sender = "me") {
    json edit = editedBounds();
    edit.update({{"_id", "b1"},
                 {"widgetId", "b1"},
                 {"packetType", 17},
                 {"isFragment", false},
                 {"hasMoreData", false},
                 {"pageId", "p1"},
                 {"widgetType", "TextWidget"},
                 {"text", text}});
    if (time != 0) edit.update({{"editStamp", time}, {"editSender", sender}});
    return edit;
}

std::string sent(const json& action) {
    return sync_action_frame("topic", "session", compress_message(action.dump()));
}

// A page whose block "b1" shows `text`, stamped as an edit at `time` would leave it; its bounds
// as a page keeps them, whole numbers.
json pageShowingBlock(const char* text, uint64_t time = 0, const char* sender = "other") {
    json block = {{"_id", "b1"}, {"text", text}, {"left", 400},
                  {"top", 300},  {"width", 300}, {"height", 80}};
    if (time != 0) block.update({{"editStamp", time}, {"editSender", sender}});
    json document = page({});
    document["widgets"] = json::array({block});
    return document;
}

// The texts of what left again.
std::vector<std::string> texts(const std::vector<std::string>& frames) {
    std::vector<std::string> found;
    for (const auto& text : frames) found.push_back(action_of_frame(text).value("text", ""));
    return found;
}

}  // namespace

// Our edit of "b1" at 200, lost with its link, against the page after the loss: the page is the
// service's word, edits this board heard tell whether someone changed the block since, and the
// edit stamps order the edits as every board does.
TEST(UnconfirmedActions, ALostTextEditLeavesAgainUnlessTheBlockChangedSinceOrWent) {
    const auto nobody = [](const std::string&) { return false; };
    const json placement = {
        {"_id", "b1"},    {"packetType", 5},    {"isFragment", false},       {"hasMoreData", false},
        {"pageId", "p1"}, {"text", "inserted"}, {"widgetType", "TextWidget"}};
    const struct {
        const char* what;
        std::vector<json> written;
        // Written after the loss, before the page.
        std::vector<json> later;
        std::vector<json> heard;
        json page;
        std::vector<std::string> again;
    } cases[] = {
        {"the page shows it",
         {textEdit("ours", 200)},
         {},
         {},
         pageShowingBlock("ours", 200, "me"),
         {}},
        {"the page shows the block as placed",
         {textEdit("ours", 200)},
         {},
         {},
         pageShowingBlock("inserted"),
         {"ours"}},
        {"the page shows the edit ours replaced",
         {textEdit("ours", 200)},
         {},
         {},
         pageShowingBlock("before", 100),
         {"ours"}},
        {"only the latest of two is sent again",
         {textEdit("first", 200), textEdit("second", 210)},
         {},
         {},
         pageShowingBlock("before", 100),
         {"second"}},
        {"an edit written after the loss waits for its page",
         {textEdit("first", 200)},
         {textEdit("second", 210)},
         {},
         pageShowingBlock("before", 100),
         {}},
        {"heard someone's later edit",
         {textEdit("ours", 200)},
         {},
         {textEdit("theirs", 300, "other")},
         pageShowingBlock("before", 100),
         {}},
        {"heard an edit of a board that stamps none",
         {textEdit("ours", 200)},
         {},
         {textEdit("theirs", 0)},
         pageShowingBlock("theirs"),
         {}},
        {"heard an edit that ours overtakes",
         {textEdit("ours", 200)},
         {},
         {textEdit("theirs", 150, "other")},
         pageShowingBlock("theirs", 150),
         {"ours"}},
        {"heard our own edit relayed",
         {textEdit("ours", 200)},
         {},
         {textEdit("ours", 200)},
         pageShowingBlock("before", 100),
         {"ours"}},
        {"heard an edit of another block",
         {textEdit("ours", 200)},
         {},
         {with(textEdit("theirs", 300, "other"), {{"_id", "b2"}, {"widgetId", "b2"}})},
         pageShowingBlock("before", 100),
         {"ours"}},
        {"the page shows a later edit this board never heard",
         {textEdit("ours", 200)},
         {},
         {},
         pageShowingBlock("theirs", 300),
         {}},
        {"the page shows an edit made while away that ours overtakes",
         {textEdit("ours", 200)},
         {},
         {},
         pageShowingBlock("theirs", 150),
         {"ours"}},
        {"the block was removed", {textEdit("ours", 200)}, {}, {}, page({}), {}},
        {"the block's placement lost too leaves again with it",
         {placement, textEdit("ours", 200)},
         {},
         {},
         page({}),
         {"inserted", "ours"}},
        {"an edit written after its block's placement was lost follows it again",
         {placement},
         {textEdit("ours", 200)},
         {},
         page({}),
         {"inserted", "ours"}},
        {"another page's edit waits for its page",
         {textEdit("ours", 200)},
         {},
         {},
         with(pageShowingBlock("before", 100), {{"pageId", "p2"}}),
         {}},
    };
    for (const auto& c : cases) {
        unconfirmed_actions actions(1 << 20);
        for (const auto& action : c.written) actions.add(sent(action));
        actions.mark_lost({});
        for (const auto& action : c.later) actions.add(sent(action));
        for (const auto& action : c.heard) actions.hear(action);
        EXPECT_EQ(texts(actions.reconcile(c.page, nobody)), c.again) << c.what;
    }
}

namespace {

// Widget "w1" with its left edge at x: its corners, as a move's sample or a page gives them.
json at(double x) {
    return {{"x0", x}, {"y0", 100.0}, {"x1", x + 200.0}, {"y1", 250.0}};
}

// A message of move `id` of "w1" whose samples take it through those places.
std::string moveFrame(const char* id, bool fragment, std::vector<double> places) {
    json samples = json::array();
    for (double x : places)
        samples.push_back(json{{"type", 1}, {"occurTime", 7}, {"data", at(x)}}.dump());
    return frame(id, 3, fragment, {{"targetId", "w1"}, {"data", samples}});
}

// A page showing "w1" where its corners say, or, without them, where its bounds are.
json pageShowingWidget(const json& corners) {
    json widget = {
        {"_id", "w1"}, {"left", 0.0}, {"top", 100.0}, {"width", 200.0}, {"height", 150.0}};
    if (!corners.is_null()) widget["matrixData"] = corners;
    json document = page({});
    document["widgets"] = json::array({widget});
    return document;
}

}  // namespace

// Our moves of "w1", lost with their link, against the page after the loss: what the page shows
// was read, a move it does not show leaves again from where it took the widget, and a widget
// elsewhere was moved by someone since: ours is given up, not sent over theirs, and the user is
// told. A widget the page lacks follows its placement: sent again, or removed by someone.
// Corners a board works out in single precision count as the same place.
TEST(UnconfirmedActions, ALostMoveLeavesAgainOnlyFromWhereThePageShowsTheWidget) {
    const auto nobody = [](const std::string&) { return false; };
    const std::vector<std::string> oneMove = {moveFrame("m1", false, {0, 20}),
                                              moveFrame("m1", true, {60, 100})};
    const std::vector<std::string> twoMoves = {moveFrame("m1", false, {0, 100}),
                                               moveFrame("m2", false, {100, 300})};
    const std::vector<std::string> placedAndMoved = {
        frame("w1", 5, false, {{"widgetType", "ImageWidget"}}), moveFrame("m1", false, {0, 100}),
        moveFrame("m2", false, {100, 300})};
    const struct {
        const char* what;
        std::vector<std::string> written;
        json page;
        bool heardAnotherMove;
        std::vector<std::string> again;
        bool givenUp;
    } cases[] = {
        {"shown where it ended", oneMove, pageShowingWidget(at(100)), false, {}, false},
        {"shown where it began",
         oneMove,
         pageShowingWidget(at(0.0001)),
         false,
         {"m1", "m1"},
         false},
        {"shown at its bounds, unmoved",
         oneMove,
         pageShowingWidget(nullptr),
         false,
         {"m1", "m1"},
         false},
        {"shown elsewhere", oneMove, pageShowingWidget(at(500)), false, {}, true},
        {"moved by someone heard since", oneMove, pageShowingWidget(at(0)), true, {}, false},
        {"both lost", twoMoves, pageShowingWidget(at(0)), false, {"m1", "m2"}, false},
        {"the first read", twoMoves, pageShowingWidget(at(100)), false, {"m2"}, false},
        {"both read", twoMoves, pageShowingWidget(at(300)), false, {}, false},
        {"placed and moved, all lost", placedAndMoved, page({}), false, {"w1", "m1", "m2"}, false},
        {"moved, the widget since removed", twoMoves, page({}), false, {}, false},
    };
    for (const auto& c : cases) {
        unconfirmed_actions actions(1 << 20);
        for (const auto& text : c.written) actions.add(text);
        if (c.heardAnotherMove)
            actions.hear({{"_id", "theirs"}, {"packetType", 3}, {"targetId", "w1"}});
        actions.mark_lost({});
        EXPECT_EQ(ids(actions.reconcile(c.page, nobody)), c.again) << c.what;
        EXPECT_EQ(actions.take_moves_given_up(), c.givenUp) << c.what;
        EXPECT_FALSE(actions.awaits_page()) << c.what;
    }
}
