#include "board_memory.h"

#include "session/message_codec.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using Texts = std::vector<std::string>;
namespace codec = mardusk::whiteboard::service;

// What a session was sent, readable: a page document as "page <number>/<count> <id>", an
// action as its id, an undecodable payload as itself.
Texts readable(const Texts& sent) {
    Texts texts;
    for (const auto& data : sent) {
        json value;
        try {
            value = json::parse(codec::decompress_message(data), nullptr, false);
        } catch (const std::exception&) {
            texts.push_back(data);
            continue;
        }
        if (value.value("packetType", 0) == 4)
            texts.push_back("page " + std::to_string(value.value("pageNo", 0)) + "/" +
                            std::to_string(value.value("pageSum", 0)) + " " +
                            value.value("pageId", ""));
        else
            texts.push_back(value.value("_id", ""));
    }
    return texts;
}

std::optional<Texts> readable(const std::optional<Texts>& sent) {
    if (!sent) return std::nullopt;
    return readable(*sent);
}

std::string action(const std::string& id, const std::string& pageId) {
    return codec::compress_message(
        json{{"packetType", 1}, {"_id", id}, {"pageId", pageId}, {"isFragment", false}}.dump());
}

std::string pageRequest(const std::string& id, const std::string& pageId, int pageNo) {
    return codec::compress_message(json{
        {"packetType", 11},
        {"_id", id},
        {"pageId", pageId},
        {"CommandCode", 9},
        {"CommandParameter",
         std::to_string(pageNo)}}.dump());
}

// The stand-in's board memory: one order for everyone, a fresh board's replay, nothing twice.
TEST(StandInBoardMemory, EverySessionGetsTheTopicsActionsOnceInRelayOrder) {
    velorin_tools::board_memory memory;
    memory.set_page({{"pageId", "p"}, {"packetType", 4}});
    memory.joined("a", "t");
    memory.append("t", "a", "a1");
    EXPECT_EQ(memory.due("a"), Texts{}) << "before its replay a session gets nothing";
    EXPECT_EQ(readable(memory.replay("a")), (Texts{"page 1/1 p", "a1"}))
        << "its own action too: its board is new";
    EXPECT_EQ(memory.replay("a"), std::nullopt) << "one replay per join";

    memory.joined("b", "t");
    memory.append("t", "a", "a2");
    memory.append("u", "c", "elsewhere");
    EXPECT_EQ(memory.due("a"), Texts{}) << "its own later actions are on its board";
    EXPECT_EQ(readable(memory.replay("b")), (Texts{"page 1/1 p", "a1", "a2"}));

    memory.hold("b", true);
    memory.append("t", "a", "a3");
    memory.append("t", "b", "b1");
    EXPECT_EQ(memory.due("b"), Texts{});
    EXPECT_EQ(memory.due("a"), Texts{"b1"});
    EXPECT_EQ(memory.status()["behind"], nlohmann::json({"b"}));
    memory.hold("b", false);
    EXPECT_EQ(memory.due("b"), Texts{"a3"});

    // Joining again means a new board: everything once more, in the same order.
    memory.joined("a", "t");
    EXPECT_EQ(readable(memory.replay("a")), (Texts{"page 1/1 p", "a1", "a2", "a3", "b1"}));
    EXPECT_TRUE(memory.status()["behind"].empty());
}

// Pages: a request turns the topic's page for everyone, asker included, in relay order; a page's
// actions come with its document each time it is shown, and only then.
TEST(StandInBoardMemory, APageTurnSendsThePageAndItsActionsToEverySession) {
    velorin_tools::board_memory memory;
    memory.set_page({{"pageId", "p1"}, {"packetType", 4}, {"bgColor", "#ff336699"}});
    for (const char* session : {"a", "b"}) {
        memory.joined(session, "t");
        memory.replay(session);
    }
    memory.append("t", "a", action("s1", "p1"));
    memory.append("t", "a", pageRequest("new", "p1", 2));
    const Texts turned = memory.due("a");
    ASSERT_EQ(turned.size(), 1u);
    const json page = json::parse(codec::decompress_message(turned[0]));
    const std::string p2 = page.value("pageId", "");
    EXPECT_EQ(readable(turned), Texts{"page 2/2 " + p2}) << "a new page is appended";
    EXPECT_NE(p2, "p1");
    EXPECT_EQ(page["bgColor"], "#ffffffff");
    EXPECT_EQ(page["meetingId"], "t");
    EXPECT_EQ(readable(memory.due("b")), (Texts{"s1", "new", "page 2/2 " + p2}));

    // A stroke drawn on the first page before its maker saw the turn waits for that page.
    memory.append("t", "b", action("s2", p2));
    memory.append("t", "a", action("late", "p1"));
    memory.append("t", "a", pageRequest("again", p2, 2));
    memory.append("t", "a", pageRequest("beyond", p2, 4));
    EXPECT_EQ(readable(memory.due("a")), Texts{"s2"}) << "the page shown and one past the new "
                                                         "one turn nothing";
    EXPECT_EQ(readable(memory.due("b")), (Texts{"again", "beyond"}));

    memory.append("t", "b", pageRequest("back", p2, 1));
    EXPECT_EQ(readable(memory.due("a")), (Texts{"back", "page 1/2 p1", "s1", "late"}));
    EXPECT_EQ(readable(memory.due("b")), (Texts{"page 1/2 p1", "s1", "late"}));

    // An action of its own that came with its page: its later messages follow.
    memory.append("t", "a", action("s3", "p1"));
    memory.append("t", "b", pageRequest("next", "p1", 2));
    memory.append("t", "b", pageRequest("previous", p2, 1));
    memory.append("t", "a", action("s3", "p1"));
    memory.append("t", "a", action("s4", "p1"));
    EXPECT_EQ(readable(memory.due("a")), (Texts{"next", "page 2/2 " + p2, "s2", "previous",
                                                "page 1/2 p1", "s1", "late", "s3", "s3"}));

    memory.joined("c", "t");
    EXPECT_EQ(readable(memory.replay("c")), (Texts{"page 1/2 p1", "s1", "late", "s3", "s3", "s4"}))
        << "a joining session starts on the page shown";
}

// A stroke's message: its samples as (type, x), at y 20 and pressure 0.5, 10 ms apart.
std::string strokeMessage(const std::string& id, const std::string& target, bool fragment,
                          bool more, const std::vector<std::pair<int, int>>& samples) {
    json data = json::array();
    long long time = 1000;
    for (const auto& [type, x] : samples)
        data.push_back(json{
            {"data", std::to_string(x) + ".000000,20.000000,0.500000"},
            {"occurTime", time += 10},
            {"type", type}}.dump());
    json message{
        {"packetType", 1},        {"_id", id},           {"pageId", "p1"}, {"targetId", target},
        {"isFragment", fragment}, {"hasMoreData", more}, {"pageNo", 0},    {"data", data}};
    if (!fragment) message["penStyle"] = {{"strokeColor", "#ff112233"}};
    return codec::compress_message(message.dump());
}

std::string eraserMessage(const std::string& id, bool fragment, bool more,
                          const std::vector<std::string>& erased) {
    return codec::compress_message(json{
        {"packetType", 15},
        {"_id", id},
        {"pageId", "p1"},
        {"targetId", "p1"},
        {"isFragment", fragment},
        {"hasMoreData", more},
        {"erasingResult", erased}}.dump());
}

std::string widgetMessage(const std::string& id, const std::string& resourceId) {
    return codec::compress_message(
        json{{"packetType", 5},
             {"_id", id},
             {"pageId", "p1"},
             {"targetId", "p1"},
             {"isFragment", false},
             {"hasMoreData", false},
             {"widgetType", "ImageWidget"},
             {"order", 7},
             {"resourceInfo", {{"resourceId", resourceId}, {"resourceStatus", "Uploading"}}}}
            .dump());
}

// The stroke ids of a page document's layer, or of one of its widgets' layers.
std::vector<std::string> strokeIds(const json& holder) {
    std::vector<std::string> ids;
    for (const json& stroke : holder.value("strokes", json::array()))
        ids.push_back(stroke.value("strokeId", ""));
    return ids;
}

json document(const std::string& data) {
    return json::parse(codec::decompress_message(data));
}

// A page comes as one document: finished strokes (on the page or on a widget), finished
// erasures and placed widgets are in it; what is still under way follows as its messages.
TEST(StandInBoardMemory, APageArrivesWithItsFinishedInkAndWidgetsFoldedIn) {
    velorin_tools::board_memory memory;
    // The page as the board server has it already holds ink.
    memory.set_page(
        {{"pageId", "p1"},
         {"packetType", 4},
         {"strokes", json::array({{{"strokeId", "given"}}, {{"strokeId", "given, gone"}}})}});
    memory.joined("a", "t");
    memory.replay("a");
    const std::vector<std::pair<int, int>> whole{{0, 1}, {1, 5}, {2, 9}};
    memory.append("t", "a", strokeMessage("gone", "p1", false, false, whole));
    // A sample closer than 2 to the last point kept is left out, as every board leaves it out,
    // but for the stroke's end.
    memory.append("t", "a", strokeMessage("kept", "p1", false, true, {{0, 1}, {1, 5}, {1, 6}}));
    memory.append("t", "a", widgetMessage("picture", "r1"));
    memory.append("t", "a", strokeMessage("open", "p1", false, true, {{0, 3}}));
    memory.append("t", "a", strokeMessage("kept", "p1", true, false, {{1, 7}, {2, 8}}));
    memory.append("t", "a", strokeMessage("on picture", "picture", false, false, whole));
    memory.append("t", "a", strokeMessage("withdrawn", "p1", false, true, {{0, 1}}));
    memory.append("t", "a", strokeMessage("withdrawn", "p1", true, false, {{3, 0}}));
    memory.append("t", "a", eraserMessage("pass", false, true, {"gone", "given, gone"}));
    memory.append("t", "a", eraserMessage("pass", true, false, {}));
    memory.append("t", "a", eraserMessage("passing", false, true, {"kept"}));
    memory.append("t", "a", strokeMessage("headless", "p1", true, false, {{2, 4}}));
    memory.resource_ready("t", "r1");

    memory.joined("b", "t");
    const auto sent = memory.replay("b");
    ASSERT_TRUE(sent);
    ASSERT_FALSE(sent->empty());
    const json page = document(sent->front());
    EXPECT_EQ(strokeIds(page), (std::vector<std::string>{"given", "kept"}));
    const json& kept = page["strokes"][1];
    EXPECT_EQ(kept["pt"],
              "1.000000,20.000000,0.500000|5.000000,20.000000,0.500000|"
              "7.000000,20.000000,0.500000|8.000000,20.000000,0.500000|");
    EXPECT_EQ(kept["order"], 1010 + 1197390080);
    EXPECT_EQ(kept["penStyle"]["strokeColor"], "#ff112233");
    EXPECT_EQ(kept["pageNo"], 0);
    ASSERT_EQ(page["widgets"].size(), 1u);
    EXPECT_EQ(page["widgets"][0]["_id"], "picture");
    EXPECT_EQ(page["widgets"][0]["resourceInfo"]["resourceStatus"], "Success");
    EXPECT_EQ(strokeIds(page["widgets"][0]), (std::vector<std::string>{"on picture"}));
    EXPECT_EQ(readable(Texts(sent->begin() + 1, sent->end())),
              (Texts{"open", "withdrawn", "withdrawn", "passing", "headless"}))
        << "under way, withdrawn (kept in a board's model, shown nowhere), and a fragment whose "
           "head never came";
}

// A page turn brings the page as it stood at the turn: a stroke finished after it reaches a
// session that catches up later as its messages, not twice and not lost.
TEST(StandInBoardMemory, APageTurnBringsThePageAsItStoodAtTheTurn) {
    velorin_tools::board_memory memory;
    memory.set_page({{"pageId", "p1"}, {"packetType", 4}});
    for (const char* session : {"a", "b"}) {
        memory.joined(session, "t");
        memory.replay(session);
    }
    memory.append("t", "a", strokeMessage("early", "p1", false, false, {{0, 1}, {2, 2}}));
    memory.append("t", "a", strokeMessage("late", "p1", false, true, {{0, 1}}));
    memory.append("t", "b", pageRequest("new", "p1", 2));
    memory.append("t", "b", pageRequest("back", "x", 1));
    memory.append("t", "a", strokeMessage("late", "p1", true, false, {{2, 3}}));

    const Texts sent = memory.due("b");
    ASSERT_EQ(sent.size(), 6u) << "early, late, page 2, page 1, late, late";
    const json back = document(sent[3]);
    EXPECT_EQ(back["pageNo"], 1);
    EXPECT_EQ(strokeIds(back), (std::vector<std::string>{"early"}));
    EXPECT_EQ(readable(Texts(sent.begin() + 4, sent.end())), (Texts{"late", "late"}))
        << "its beginning with the page, its end as relayed";

    memory.joined("c", "t");
    const auto joining = memory.replay("c");
    ASSERT_TRUE(joining);
    ASSERT_EQ(joining->size(), 1u);
    EXPECT_EQ(strokeIds(document(joining->front())), (std::vector<std::string>{"early", "late"}));
}

std::string packed(const json& message) {
    return codec::compress_message(message.dump());
}

json header(int packetType, const std::string& id, const std::string& target) {
    return {{"packetType", packetType}, {"_id", id},           {"pageId", "p1"},
            {"targetId", target},       {"isFragment", false}, {"hasMoreData", false}};
}

json placedWidget(const std::string& id, const std::string& type, const std::string& target) {
    json message = header(5, id, target);
    message.update({{"widgetType", type},
                    {"order", 7},
                    {"left", 0.0},
                    {"top", 80.0},
                    {"width", 200.0},
                    {"height", 100.0},
                    {"text", "first"},
                    {"senderId", "sharer"},
                    {"sessionId", "session s"},
                    {"meetingId", "t"}});
    return message;
}

// A move of the widget: its samples as (type, x0), each a placement 200 x 100 wide from there;
// a matrix sample is an object, not a text.
json move(const std::string& id, const std::string& widget, bool fragment,
          const std::vector<std::pair<int, int>>& samples) {
    json message = header(3, id, widget);
    message["isFragment"] = fragment;
    message["parentId"] = "p1";
    message["data"] = json::array();
    for (const auto& [type, x] : samples)
        message["data"].push_back(json{
            {"data", {{"x0", x}, {"y0", 80}, {"x1", x + 200}, {"y1", 180}}},
            {"occurTime", 1000},
            {"type", type}}.dump());
    return message;
}

json textEdit(const std::string& block, const std::string& text) {
    json message = header(17, block, "p1");
    message.update({{"widgetId", block},
                    {"widgetType", "TextWidget"},
                    {"text", text},
                    {"left", 5.0},
                    {"fontSize", 30},
                    {"order", 9}});
    return message;
}

json command(const std::string& id, int code, const std::string& parameter,
             const std::string& target = "p1") {
    json message = header(11, id, target);
    message.update({{"CommandCode", code}, {"CommandParameter", parameter}});
    return message;
}

json widgetIn(const json& widgets, const std::string& id) {
    for (const json& widget : widgets)
        if (widget.value("_id", "") == id) return widget;
    return json();
}

// Whatever a page document can say of a widget is folded into it, each change once its action
// is over: a late joiner gets the page, not every move and edit that led to it.
TEST(StandInBoardMemory, WidgetChangesAreFoldedIntoThePageDocument) {
    velorin_tools::board_memory memory;
    memory.set_page({{"pageId", "p1"}, {"packetType", 4}, {"bgColor", "#ffffffff"}});
    memory.joined("a", "t");
    memory.replay("a");
    memory.append("t", "a", packed(placedWidget("picture", "ImageWidget", "p1")));
    memory.append("t", "a", packed(placedWidget("block", "TextWidget", "p1")));
    memory.append("t", "a", packed(placedWidget("note", "TextWidget", "picture")));
    memory.append("t", "a", packed(placedWidget("gone", "ImageWidget", "p1")));
    memory.append("t", "a", packed(placedWidget("document", "OfficeWidget", "p1")));
    for (int i = 1; i <= 300; ++i) {
        const std::string id = "move " + std::to_string(i);
        memory.append("t", "a", packed(move(id, "picture", false, {{0, i - 1}, {1, i}})));
        memory.append("t", "a", packed(move(id, "picture", true, {{2, i + 1}})));
        memory.append("t", "a", packed(textEdit("block", "edit " + std::to_string(i))));
    }
    // Withdrawn after a step: the widget stays where that step put it.
    memory.append("t", "a", packed(move("turned back", "note", false, {{0, 40}, {1, 50}})));
    memory.append("t", "a", packed(move("turned back", "note", true, {{3, 0}})));
    memory.append("t", "a", packed(move("under way", "document", false, {{0, 60}, {1, 70}})));
    memory.append("t", "a", packed(command("removal", 1, "gone")));
    memory.append("t", "a", packed(command("background", 7, "#ff102030")));
    memory.append("t", "a", packed(command("turn", 5, "3", "document")));
    memory.append("t", "a", packed(command("page turn of no document", 5, "x", "document")));

    memory.joined("b", "t");
    const auto sent = memory.replay("b");
    ASSERT_TRUE(sent);
    EXPECT_EQ(readable(Texts(sent->begin() + 1, sent->end())),
              (Texts{"under way", "page turn of no document"}))
        << "of 600 moves and 300 edits, only what is under way or not a change of the page";
    const json page = document(sent->front());
    EXPECT_EQ(page["bgColor"], "#ff102030");
    const json& widgets = page["widgets"];
    EXPECT_TRUE(widgetIn(widgets, "gone").is_null());
    EXPECT_EQ(widgetIn(widgets, "picture")["matrixData"],
              (json{{"x0", 301}, {"y0", 80}, {"x1", 501}, {"y1", 180}}));
    const json block = widgetIn(widgets, "block");
    EXPECT_EQ(block["text"], "edit 300");
    EXPECT_EQ(block["left"], 5.0);
    EXPECT_EQ(block["fontSize"], 30);
    EXPECT_EQ(block["order"], 7) << "an edit leaves the block where it lies among the widgets";
    EXPECT_EQ(widgetIn(widgetIn(widgets, "picture")["widgets"], "note")["matrixData"]["x0"], 50)
        << "a text block on a picture";
    const json office = widgetIn(widgets, "document");
    EXPECT_EQ(office["currentPageNumber"], 3);
    EXPECT_FALSE(office.contains("matrixData"));

    // A page cleared: what was on it goes, what came after stays.
    memory.append("t", "a", packed(textEdit("block", "after")));
    memory.append("t", "a", strokeMessage("cleared", "p1", false, false, {{0, 1}, {2, 9}}));
    memory.append("t", "a", packed(command("clear", 12, "")));
    memory.append("t", "a", packed(placedWidget("fresh", "ImageWidget", "p1")));
    memory.append("t", "a", strokeMessage("drawn after", "p1", false, false, {{0, 1}, {2, 9}}));
    memory.joined("c", "t");
    const auto cleared = memory.replay("c");
    ASSERT_TRUE(cleared);
    const json after = document(cleared->front());
    EXPECT_EQ(after["widgets"].size(), 1u) << "a page cleared, then a widget placed";
    EXPECT_EQ(after["widgets"][0]["_id"], "fresh");
    EXPECT_EQ(strokeIds(after), (std::vector<std::string>{"drawn after"}))
        << "the clearing is in the page: the ink after it stays";
}

// A board keeps the shift a block was moved by when an edit gives it new bounds: the page's
// corners follow the edit's bounds by that shift, for a block never moved (no shift) and one
// moved, or a late joiner would show the block apart from everyone else's.
TEST(StandInBoardMemory, AnEditedTextBlockKeepsTheShiftItWasMovedBy) {
    const struct {
        const char* what;
        json placedCorners;
        json expected;
    } cases[] = {
        {"never moved",
         {{"x0", 0}, {"y0", 80}, {"x1", 200}, {"y1", 180}},
         {{"x0", 400}, {"y0", 500}, {"x1", 700}, {"y1", 580}}},
        {"moved by (50, 20)",
         {{"x0", 50}, {"y0", 100}, {"x1", 250}, {"y1", 200}},
         {{"x0", 450}, {"y0", 520}, {"x1", 750}, {"y1", 600}}},
    };
    for (const auto& c : cases) {
        velorin_tools::board_memory memory;
        memory.set_page({{"pageId", "p1"}, {"packetType", 4}, {"bgColor", "#ffffffff"}});
        json block = placedWidget("block", "TextWidget", "p1");
        block["matrixData"] = c.placedCorners;
        memory.append("t", "a", packed(block));
        json edit = textEdit("block", "edited");
        edit.update({{"left", 400.0}, {"top", 500.0}, {"width", 300.0}, {"height", 80.0}});
        // The editor's own corners; a board that runs the edit keeps its own shift instead.
        edit["matrixData"] = {{"x0", 1}, {"y0", 2}, {"x1", 3}, {"y1", 4}};
        memory.append("t", "a", packed(edit));
        memory.joined("late", "t");
        const auto sent = memory.replay("late");
        ASSERT_TRUE(sent) << c.what;
        EXPECT_EQ(widgetIn(document(sent->front())["widgets"], "block")["matrixData"], c.expected)
            << c.what;
    }
}

// A participant's live video shows nothing once its session is over: the service removes it for
// it, as the participant's own removal would, and no later joiner gets it.
TEST(StandInBoardMemory, AnEndedSessionsLiveVideosAreRemovedForIt) {
    velorin_tools::board_memory memory;
    memory.set_page({{"pageId", "p1"}, {"packetType", 4}});
    for (const char* session : {"sharer", "b"}) {
        memory.joined(session, "t");
        memory.replay(session);
    }
    memory.append("t", "sharer", packed(placedWidget("video", "LiveVideoWidget", "p1")));
    memory.append("t", "sharer", packed(placedWidget("closed", "LiveVideoWidget", "p1")));
    memory.append("t", "sharer", packed(placedWidget("picture", "ImageWidget", "p1")));
    memory.append("t", "sharer", packed(command("own removal", 1, "closed")));
    EXPECT_EQ(memory.withdraw_live_videos("b"), std::set<std::string>{});
    EXPECT_EQ(readable(memory.due("b")), (Texts{"video", "closed", "picture", "own removal"}));

    memory.left("sharer");
    EXPECT_EQ(memory.withdraw_live_videos("sharer"), std::set<std::string>{"t"});
    EXPECT_EQ(memory.withdraw_live_videos("sharer"), std::set<std::string>{}) << "once";
    const Texts removal = memory.due("b");
    ASSERT_EQ(removal.size(), 1u);
    const json told = document(removal[0]);
    EXPECT_EQ(told["packetType"], 11);
    EXPECT_EQ(told["CommandCode"], 1);
    EXPECT_EQ(told["CommandParameter"], "video");
    EXPECT_EQ(told["targetId"], "p1");
    EXPECT_EQ(told["pageId"], "p1");
    EXPECT_EQ(told["senderId"], "sharer");
    EXPECT_EQ(told["sessionId"], "session s");
    EXPECT_EQ(told["meetingId"], "t");

    memory.joined("c", "t");
    const auto sent = memory.replay("c");
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), 1u);
    const json page = document(sent->front());
    ASSERT_EQ(page["widgets"].size(), 1u);
    EXPECT_EQ(page["widgets"][0]["_id"], "picture");
}

}  // namespace
