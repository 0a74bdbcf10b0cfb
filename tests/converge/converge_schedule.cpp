#include "converge/converge_schedule.h"

#include "core/command/ui_command.h"

#include <cstdio>
#include <iterator>
#include <random>

namespace VLConverge {

namespace {

// The participants draw with this pressure.
constexpr float kPressure = 0.5f;
// Farther apart than the stroke's smallest point distance, so every sample is kept.
constexpr int kMinStep = 12;
constexpr int kMaxStep = 40;
constexpr int kFrameMs = 16;
// Percent of operations before which a fault starts.
constexpr unsigned kFaultPercent = 8;
constexpr unsigned kMaxFaultOperations = 8;
// Percent of operations before which a link goes quiet or loses a message.
constexpr unsigned kLinkFaultPercent = 4;
// The stream those faults draw from, apart from the first: the schedules seeds had before them
// stay as they were.
constexpr unsigned kLinkFaultStream = 0x5eed11u;
// Operations drawn below this percentile turn a page or add one; at or above the last one they
// move a widget.
constexpr unsigned kPagePercentile = 5;
constexpr unsigned kMovePercentile = 82;
// The page buttons' command kinds: next, previous, go to a page, new page.
constexpr int kPageCommands[] = {VLCore::Command::kNextPage, VLCore::Command::kPreviousPage,
                                 VLCore::Command::kGoToPage, VLCore::Command::kNewPage};
// The stream that adds strokes right after page changes and edits of one text block by two at
// once, between the operations the first stream drew: those stay as they were.
constexpr unsigned kInputRaceStream = 0x5eed73u;
// Percent of operations before which a page change with a stroke right after it comes, and
// before which a text block is inserted or edited by two participants at once.
constexpr unsigned kPageStrokePercent = 4;
constexpr unsigned kTextPercent = 4;
// A stroke begun this long after its page change: from at once to long after the page shows.
constexpr int kMaxPageStrokeWaitMs = 300;
// Edits each of the two makes in a row: often one, sometimes a burst.
constexpr int kMaxEditBurst = 20;

// Plain arithmetic on the engine's output (not the standard distributions, whose results differ
// between library versions).
class Random {
public:
    explicit Random(unsigned seed) : m_engine(seed) {}
    unsigned below(unsigned n) { return static_cast<unsigned>(m_engine() % n); }
    int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }
    // A board coordinate on a quarter-unit grid: exact in float and in six decimals.
    float coordinate(int low, int high) {
        return static_cast<float>(between(low * 4, high * 4)) / 4;
    }

private:
    std::mt19937 m_engine;
};

nlohmann::json line(float x, float y, float dx, float dy, int count, int& time) {
    nlohmann::json points = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        points.push_back({x + dx * static_cast<float>(i), y + dy * static_cast<float>(i), time});
        time += kFrameMs;
    }
    return points;
}

Operation stroke(Random& random, int& time) {
    Operation operation;
    float x = random.coordinate(150, 1850), y = random.coordinate(150, 1150);
    const int count = random.between(4, 16);
    for (int i = 0; i < count; ++i) {
        operation.points.push_back({x, y, time});
        time += kFrameMs;
        x += static_cast<float>(random.between(kMinStep, kMaxStep)) * (random.below(2) ? 1 : -1);
        y += static_cast<float>(random.between(kMinStep, kMaxStep)) * (random.below(2) ? 1 : -1);
    }
    return operation;
}

// Across the middle of an earlier stroke, or anywhere when there is none.
Operation eraserPass(Random& random, const std::vector<Operation>& earlier, int& time) {
    Operation operation;
    operation.kind = Operation::kEraser;
    std::vector<const Operation*> strokes;
    for (const auto& candidate : earlier)
        if (candidate.kind == Operation::kStroke) strokes.push_back(&candidate);
    float x = random.coordinate(200, 1800), y = random.coordinate(200, 1100);
    if (!strokes.empty()) {
        const auto& points = strokes[random.below(static_cast<unsigned>(strokes.size()))]->points;
        const auto& middle = points[points.size() / 2];
        x = middle[0];
        y = middle[1];
    }
    operation.points = line(x - 60, y - 60, 15, 15, 9, time);
    return operation;
}

Operation widget(Random& random, unsigned seed, size_t step) {
    Operation operation;
    operation.kind = Operation::kWidget;
    char id[40];
    std::snprintf(id, sizeof id, "dddddddd-%04x-4000-8000-%012zx", seed & 0xffff, step);
    operation.resource = id;
    for (int& channel : operation.rgb) channel = random.between(0, 255);
    operation.rect = {random.between(100, 1600), random.between(100, 900), random.between(100, 300),
                      random.between(100, 300)};
    return operation;
}

// Each widget has one participant that moves it, often not the one that inserted it: two
// participants moving one widget at once each end where the other's move lands last, an order
// nothing defines across senders.
struct Movable {
    std::string resource;
    int mover = 0;
};

Operation move(Random& random, const std::string& resource, int& time) {
    Operation operation;
    operation.kind = Operation::kMove;
    operation.resource = resource;
    operation.by = {random.between(-200, 200), random.between(-200, 200)};
    operation.time = time;
    time += kFrameMs * 10;
    return operation;
}

// A go-to asks for one of the pages the schedule has added so far: concurrent new pages may
// have made fewer, and the participant's board then sends nothing.
Operation pageTurn(Random& random, int& pages) {
    Operation operation;
    operation.kind = Operation::kPage;
    operation.pageCommand = kPageCommands[random.below(std::size(kPageCommands))];
    if (operation.pageCommand == VLCore::Command::kNewPage) ++pages;
    operation.page = random.between(1, pages);
    return operation;
}

// A block that says "inserted" until someone edits it.
Operation placedText(int participant, std::string id, int x, int y) {
    Operation operation;
    operation.kind = Operation::kText;
    operation.participant = participant;
    operation.resource = std::move(id);
    operation.text = "inserted";
    operation.rect = {x, y, 300, 80};
    return operation;
}

// `edits` edits of the block in a row, numbered after `text`, each moving it to x, y.
Operation editedText(int participant, std::string id, std::string text, int edits, int x, int y) {
    Operation operation;
    operation.kind = Operation::kTextEdit;
    operation.participant = participant;
    operation.resource = std::move(id);
    operation.text = std::move(text);
    operation.edits = edits;
    operation.rect = {x, y, 300, 80};
    return operation;
}

Operation textBlock(Random& random, unsigned seed, size_t step) {
    char id[40];
    std::snprintf(id, sizeof id, "77777777-%04x-4000-8000-%012zx", seed & 0xffff, step);
    const int x = random.between(100, 1500);
    return placedText(0, id, x, random.between(100, 1000));
}

Operation textEdit(Random& random, const std::string& resource, int participant, size_t step) {
    const int edits = random.below(2) ? 1 : random.between(2, kMaxEditBurst);
    const int x = random.between(100, 1500);
    return editedText(participant, resource,
                      "edit " + std::to_string(step) + " by " + std::to_string(participant), edits,
                      x, random.between(100, 1000));
}

// What the input race stream puts before one operation: a page change with a stroke after it,
// a text block, or two edits of one block by two participants at once (the driver sends both
// before it waits for either).
std::vector<Operation> inputRaces(Random& random, unsigned seed, size_t step, int& pages,
                                  std::vector<std::string>& blocks, int& time) {
    std::vector<Operation> added;
    if (random.below(100) < kPageStrokePercent) {
        Operation turn = pageTurn(random, pages);
        Operation operation = stroke(random, time);
        operation.kind = Operation::kPageStroke;
        operation.pageCommand = turn.pageCommand;
        operation.page = turn.page;
        operation.wait = random.between(0, kMaxPageStrokeWaitMs);
        operation.participant = static_cast<int>(random.below(kParticipants));
        added.push_back(std::move(operation));
    }
    if (random.below(100) < kTextPercent) {
        if (blocks.empty() || random.below(4) == 0) {
            added.push_back(textBlock(random, seed, step));
            added.back().participant = static_cast<int>(random.below(kParticipants));
            blocks.push_back(added.back().resource);
        } else {
            const std::string& block = blocks[random.below(static_cast<unsigned>(blocks.size()))];
            const int first = static_cast<int>(random.below(kParticipants));
            const int second =
                (first + 1 + static_cast<int>(random.below(kParticipants - 1))) % kParticipants;
            added.push_back(textEdit(random, block, first, step));
            added.push_back(textEdit(random, block, second, step));
        }
    }
    return added;
}

// The input races put between the schedule's operations, its faults moved along so that each
// still starts and ends before the operation it did.
void addInputRaces(Schedule& schedule, unsigned seed) {
    Random random(seed ^ kInputRaceStream);
    int pages = 1;
    // Only the times within one gesture matter to the board.
    int time = 1000;
    std::vector<std::string> blocks;
    std::vector<Operation> merged;
    std::vector<size_t> moved;
    for (size_t step = 0; step < schedule.operations.size(); ++step) {
        for (auto& race : inputRaces(random, seed, step, pages, blocks, time))
            merged.push_back(std::move(race));
        moved.push_back(merged.size());
        merged.push_back(std::move(schedule.operations[step]));
    }
    const size_t added = merged.size() - schedule.operations.size();
    for (auto& fault : schedule.faults) {
        fault.start = fault.start < moved.size() ? moved[fault.start] : fault.start + added;
        fault.end = fault.end < moved.size() ? moved[fault.end] : fault.end + added;
    }
    schedule.operations = std::move(merged);
}

}  // namespace

Schedule makeSchedule(unsigned seed, size_t operations, bool races) {
    Random random(seed);
    Schedule schedule;
    int times[kParticipants] = {1000, 1000, 1000};
    std::vector<Movable> movables;
    int pages = 1;
    bool registerFaultActive = false;
    size_t registerFaultEnd = 0;
    for (size_t step = 0; step < operations; ++step) {
        if (registerFaultActive && step >= registerFaultEnd) registerFaultActive = false;
        if (random.below(100) < kFaultPercent && !registerFaultActive) {
            Fault fault;
            fault.kind = static_cast<Fault::Kind>(random.below(6));
            fault.participant = static_cast<int>(random.below(kParticipants));
            fault.start = step;
            fault.end = step + 1 + random.below(kMaxFaultOperations);
            // The register reply is the stand-in's, for everyone: one such fault at a time.
            if (fault.kind == Fault::kRegisterWithheld || fault.kind == Fault::kRegisterLate) {
                registerFaultActive = true;
                registerFaultEnd = fault.end;
            }
            schedule.faults.push_back(fault);
        }
        int participant = static_cast<int>(random.below(kParticipants));
        unsigned kind = random.below(100);
        const Movable* moved = nullptr;
        if (kind >= kMovePercentile) {
            if (movables.empty()) {
                kind = 0;
            } else {
                moved = &movables[random.below(static_cast<unsigned>(movables.size()))];
                participant = moved->mover;
            }
        }
        int& time = times[participant];
        time += random.between(0, 500);
        Operation operation = kind < kPagePercentile ? pageTurn(random, pages)
                              : kind < 55            ? stroke(random, time)
                              : kind < 70            ? eraserPass(random, schedule.operations, time)
                              : kind < kMovePercentile ? widget(random, seed, step)
                                                       : move(random, moved->resource, time);
        operation.participant = participant;
        if (operation.kind == Operation::kWidget)
            movables.push_back({operation.resource, static_cast<int>(random.below(kParticipants))});
        schedule.operations.push_back(std::move(operation));
    }
    if (!races) return schedule;
    Random links(seed ^ kLinkFaultStream);
    for (size_t step = 0; step < operations; ++step) {
        if (links.below(100) >= kLinkFaultPercent) continue;
        Fault fault;
        fault.kind = links.below(2) ? Fault::kQuiet : Fault::kLoseMidStroke;
        fault.participant = static_cast<int>(links.below(kParticipants));
        fault.start = step;
        fault.end = step + 1 + links.below(kMaxFaultOperations);
        schedule.faults.push_back(fault);
    }
    addInputRaces(schedule, seed);
    return schedule;
}

namespace {

Operation drawn(int participant, nlohmann::json points) {
    Operation operation;
    operation.participant = participant;
    operation.points = std::move(points);
    return operation;
}

// A stroke of many samples, long enough to be under way when its link goes.
Operation longStroke(int participant, float y, int& time) {
    constexpr int kSamples = 150;
    return drawn(participant, line(200, y, 10, 4, kSamples, time));
}

Operation shortStroke(int participant, float x, float y, int& time) {
    return drawn(participant, line(x, y, 20, 15, 6, time));
}

// Across the middle of the stroke.
Operation erasing(int participant, const Operation& stroke, int& time) {
    const auto& middle = stroke.points[stroke.points.size() / 2];
    Operation operation = drawn(participant, line(middle[0].get<float>() - 60,
                                                  middle[1].get<float>() - 60, 15, 15, 9, time));
    operation.kind = Operation::kEraser;
    return operation;
}

Fault fault(Fault::Kind kind, int participant, size_t start, int passing = 1, int delayMs = 0) {
    Fault made;
    made.kind = kind;
    made.participant = participant;
    made.start = start;
    made.end = start + 1;
    made.passing = passing;
    made.delayMs = delayMs;
    return made;
}

Fault faultAfterActions(Fault::Kind kind, int participant, size_t start, int actions) {
    Fault made = fault(kind, participant, start);
    made.afterActions = actions;
    return made;
}

}  // namespace

std::vector<std::pair<std::string, Schedule>> lossCases() {
    constexpr int kA = 0, kB = 1, kC = 2;
    // Messages of a long stroke (150 samples, a frame each, about ten messages) before a loss
    // meets it: past its start, well before its end.
    constexpr int kIntoLongStroke = 3;
    // Inside an eraser pass, before its end.
    constexpr int kIntoEraserPass = 40;
    // Long enough for a finished operation's last message to leave.
    constexpr int kAfterAnswer = 300;
    std::vector<std::pair<std::string, Schedule>> cases;
    int time = 1000;
    {
        Schedule s;
        s.operations = {shortStroke(kB, 300, 900, time), longStroke(kA, 300, time),
                        shortStroke(kC, 900, 900, time)};
        s.faults = {fault(Fault::kLoseMidStroke, kA, 1, kIntoLongStroke)};
        cases.emplace_back("a stroke under way as its drawer's link drops", s);
    }
    {
        Schedule s;
        const Operation target = shortStroke(kA, 400, 400, time);
        s.operations = {target, erasing(kB, target, time), shortStroke(kC, 900, 300, time),
                        shortStroke(kA, 300, 900, time), shortStroke(kC, 1200, 700, time)};
        s.faults = {fault(Fault::kDrop, kB, 2, 0, kAfterAnswer),
                    fault(Fault::kDrop, kA, 3, 0, kAfterAnswer)};
        cases.emplace_back("an erased stroke after two drops", s);
    }
    {
        Schedule s;
        const Operation target = shortStroke(kA, 400, 400, time);
        s.operations = {target, shortStroke(kB, 900, 300, time), erasing(kA, target, time),
                        shortStroke(kC, 1200, 700, time)};
        s.faults = {fault(Fault::kLoseMidStroke, kA, 2, 0, kIntoEraserPass)};
        cases.emplace_back("an erasure lost with its link", s);
    }
    {
        // The drawer's page on its return lacks the stroke, as it would lack one never read.
        Schedule s;
        const Operation target = shortStroke(kA, 400, 400, time);
        s.operations = {target,
                        shortStroke(kC, 900, 300, time),
                        erasing(kB, target, time),
                        shortStroke(kB, 1200, 700, time),
                        shortStroke(kC, 1500, 300, time),
                        shortStroke(kA, 300, 900, time)};
        // Away until the erasure has passed: its register is answered again only then.
        s.faults = {fault(Fault::kRegisterWithheld, kA, 1, 0, kAfterAnswer)};
        s.faults.back().end = 4;
        cases.emplace_back("a stroke erased by a peer while its drawer is away", s);
    }
    {
        Schedule s;
        s.operations.push_back(shortStroke(kB, 200, 200, time));
        for (int i = 0; i < 6; ++i)
            s.operations.push_back(shortStroke(kA, 200 + 150 * static_cast<float>(i), 600, time));
        s.operations.push_back(shortStroke(kB, 1200, 900, time));
        s.faults = {fault(Fault::kQuiet, kA, 1)};
        cases.emplace_back("a link that goes quiet", s);
    }
    {
        Schedule s;
        s.operations = {shortStroke(kA, 300, 200, time), longStroke(kA, 500, time),
                        shortStroke(kC, 900, 1000, time)};
        s.faults = {faultAfterActions(Fault::kDrop, kB, 1, kIntoLongStroke)};
        cases.emplace_back("a receiver's drop while a peer draws", s);
    }
    {
        // The block's placement is lost with its link, and its maker edits it while it is away:
        // registering goes unanswered from the start (B meets that at once, A at its return)
        // until A has answered the edit. The placement still leaves again once the page shows it
        // missing.
        Schedule s;
        const std::string block = "77777777-0000-4000-8000-000000000001";
        s.operations = {shortStroke(kC, 900, 900, time),
                        placedText(kA, block, 400, 300),
                        longStroke(kA, 700, time),
                        editedText(kA, block, "edited while away", 1, 600, 500),
                        shortStroke(kA, 300, 1000, time),
                        shortStroke(kC, 1200, 300, time)};
        s.faults = {fault(Fault::kRegisterWithheld, kB, 0), fault(Fault::kLoseMidStroke, kA, 1, 0)};
        s.faults.front().end = 5;
        // The edit, written before the placement leaves again, follows it.
        s.shownTexts = {"text " + block + " edited while away 1"};
        cases.emplace_back("a text block lost with its link, edited while away", s);
    }
    {
        // An edit of a block the service holds goes with its link: the page read on the return
        // shows the block as placed, and nobody changed it since. The loss waits until the
        // service has read the placement: the edit is A's next message.
        Schedule s;
        const std::string block = "77777777-0000-4000-8000-000000000002";
        s.operations = {placedText(kA, block, 400, 300), shortStroke(kB, 900, 900, time),
                        editedText(kA, block, "edited as its link goes", 1, 600, 500),
                        shortStroke(kC, 1200, 300, time), shortStroke(kA, 300, 1000, time)};
        s.faults = {faultAfterActions(Fault::kLoseMidStroke, kA, 0, 1)};
        s.faults.back().passing = 0;
        s.shownTexts = {"text " + block + " edited as its link goes 1"};
        cases.emplace_back("a text edit lost with its link", s);
    }
    {
        // A's move of its picture goes with its link: the page read on the return shows the
        // picture where the move took it from, and nobody moved it since. The loss starts once
        // A's earlier messages have left; the one to pass is the stroke of the move's first
        // finger, withdrawn as the second comes.
        Schedule s;
        Operation picture;
        picture.kind = Operation::kWidget;
        picture.participant = kA;
        picture.resource = "66666666-0000-4000-8000-000000000001";
        picture.rgb = {40, 120, 200};
        picture.rect = {500, 400, 240, 160};
        Operation moved;
        moved.kind = Operation::kMove;
        moved.participant = kA;
        moved.resource = picture.resource;
        moved.by = {160, 90};
        moved.time = time;
        time += 1000;
        s.operations = {
            picture, shortStroke(kA, 300, 200, time),  shortStroke(kB, 900, 900, time),
            moved,   shortStroke(kC, 1200, 300, time), shortStroke(kA, 300, 1000, time)};
        s.faults = {fault(Fault::kLoseMidStroke, kA, 2, 1, kAfterAnswer)};
        s.movesChecked = true;
        cases.emplace_back("a move lost with its link", s);
    }
    {
        // The others draw on whichever page is shown when they come to it.
        Schedule s;
        Operation newPage;
        newPage.kind = Operation::kPage;
        newPage.participant = kA;
        newPage.pageCommand = VLCore::Command::kNewPage;
        s.operations = {shortStroke(kB, 300, 300, time), newPage, shortStroke(kB, 600, 600, time),
                        shortStroke(kC, 900, 300, time)};
        s.faults = {fault(Fault::kLoseMidStroke, kA, 1, 0)};
        s.shownPage = 2;
        cases.emplace_back("a page turn lost with its link", s);
    }
    return cases;
}

std::vector<std::array<float, 3>> pointTriples(const nlohmann::json& strokeCommand) {
    std::vector<std::array<float, 3>> points;
    for (const auto& point : strokeCommand["points"])
        points.push_back({point[0].get<float>(), point[1].get<float>(), kPressure});
    return points;
}

}  // namespace VLConverge
