#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace VLConverge {

constexpr int kParticipants = 3;
// The test command's schedule; longer runs ask for more.
constexpr size_t kDefaultOperations = 100;
// A late register reply: well inside the login limit, long past a normal round trip.
constexpr int kLateRegisterMs = 2000;

// One thing a participant does, all its values fixed by the seed.
struct Operation {
    // kPageStroke: a page button, then a stroke `wait` ms later, shown page or not.
    // kText: a text block inserted; kTextEdit: `edits` edits of one block in a row.
    enum Kind { kStroke, kEraser, kWidget, kMove, kPage, kPageStroke, kText, kTextEdit };
    Kind kind = kStroke;
    int participant = 0;
    // Strokes and eraser passes: [x, y, time] in board units and milliseconds.
    nlohmann::json points = nlohmann::json::array();
    // Widgets: the resource id, the picture's colour and the rectangle asked for. Moves: the
    // resource id of the widget moved, how far and the first time stamp.
    std::string resource;
    std::array<int, 3> rgb{};
    std::array<int, 4> rect{};
    std::array<int, 2> by{};
    int time = 0;
    // Pages: the page button's command kind, and the page a go-to asks for.
    int pageCommand = 0;
    int page = 0;
    // Page strokes: frames rendered between the page button and the stroke.
    int wait = 0;
    // Text blocks (`resource` their id): the text each edit is numbered after and how many.
    std::string text;
    int edits = 0;
};

// What the stand-in does to one participant, from before operation `start` until before
// operation `end` (or the end of the schedule); the momentary ones only at the start.
struct Fault {
    // kQuiet: the link stays open and carries nothing until the participant gives it up.
    // kLoseMidStroke: the second message from then on is lost and the link dropped on it,
    // mostly in the middle of the participant's next stroke.
    enum Kind {
        kDrop,
        kClose4000,
        kRegisterWithheld,
        kRegisterLate,
        kHoldRelay,
        kSlowFiles,
        kQuiet,
        kLoseMidStroke
    };
    Kind kind = kDrop;
    int participant = 0;
    size_t start = 0;
    size_t end = 0;
    // kLoseMidStroke: the messages that pass before the lost one.
    int passing = 1;
    // Above zero: the fault starts this long after operation `start` was sent, so that it meets
    // that operation under way, and only once its own participant has answered any other.
    int delayMs = 0;
    // Above zero: the fault starts once the service has read this many more actions of the topic
    // after operation `start` was sent: it meets another participant's drawing under way
    // whatever the pace of that drawing.
    int afterActions = 0;
};

struct Schedule {
    std::vector<Operation> operations;
    std::vector<Fault> faults;
    // The page number the topic shows at the end; 0 for whichever the service shows.
    int shownPage = 0;
    // Texts every board shows at the end, the service's page among them, as a board's dump
    // words them: "text <block id> <text>".
    std::vector<std::string> shownTexts;
    // Every widget is where its mover's last move put it. Off for seeded schedules: under load a
    // two-finger move sometimes ends in a second manipulation past the fingers, which every board
    // agrees on but the mover's answer does not tell.
    bool movesChecked = false;
};

// The same seed gives the same schedule on every run and machine; a longer schedule of a seed
// begins with the whole of its shorter ones. With `races`, links that go quiet, losses in the
// middle of a stroke, strokes right after page changes and one text block edited by two at once
// are added from streams of their own, so a seed keeps its other operations and faults.
Schedule makeSchedule(unsigned seed, size_t operations = kDefaultOperations, bool races = true);

// The losses of a link that once doubled, resurrected or lost strokes, one fixed schedule each,
// by name.
std::vector<std::pair<std::string, Schedule>> lossCases();

// A stroke operation's points as the board keeps them: x, y and the pressure drawn with.
std::vector<std::array<float, 3>> pointTriples(const nlohmann::json& strokeCommand);

}  // namespace VLConverge
