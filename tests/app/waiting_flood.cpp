#include "app/waiting_flood.h"

#include "app/hostile_meeting.h"
#include "core/action/sample_limit.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/stand_in.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace VLTest {

namespace {

using nlohmann::json;

const char* const kFlooder = "aaaaaaaa-0000-4000-8000-00000000f100";
const char* const kHonest = "aaaaaaaa-0000-4000-8000-00000000f200";
constexpr auto kStep = std::chrono::milliseconds(500);
constexpr int kColumns = 8;
constexpr float kLength = 60;

// The place of the honest participant's stroke n on the page: a grid wide apart, so that each
// shows as a patch of its own, left of where the chat's panel lies over the board.
std::pair<float, float> honestPlace(int n) {
    // Stroke 9 is in column 1 of row 1, at (240, 170). Strokes are 60 long and 140 apart, so
    // neighbours in a row do not touch.
    return {100.0f + 140.0f * static_cast<float>(n % kColumns),
            100.0f + 70.0f * static_cast<float>(n / kColumns)};
}

std::string pointText(float x, float y) {
    char text[64];
    std::snprintf(text, sizeof text, "%f,%f,0.500000", x, y);
    return text;
}

// Its pure red passes the colour test in red_patches, and its thickness of 12 stays well within
// the 70 between rows.
const json kRedPen = {{"strokeThickness", 12.0}, {"strokeColor", "#ffff0000"}, {"penType", 0}};

// The honest stroke n as its drawer sends it, whole in one message.
std::string honestStroke(int n) {
    const auto [x, y] = honestPlace(n);
    json stroke = drawingJson(idText(70000 + n), kHonest, false);
    stroke["pageId"] = idText(1);
    stroke["targetId"] = idText(1);
    stroke["penStyle"] = kRedPen;
    const long long time = 1765600000000LL + 1000LL * n;
    // Seven samples, 10 apart in x: the first has kind 0, the last kind 2 and those between kind
    // 1. The flooder's strokes never get the closing 2.
    for (int step = 0; step <= 6; ++step)
        stroke["data"].push_back(sampleText(step == 0   ? 0
                                            : step == 6 ? 2
                                                        : 1,
                                            pointText(x + kLength * step / 6, y), time + step));
    return stroke.dump();
}

// The honest stroke n as the board server's page holds it.
json honestStrokeOnPage(int n) {
    const auto [x, y] = honestPlace(n);
    std::string points;
    // Same points as in the message, but joined in one string with a bar after each, the last
    // included.
    for (int step = 0; step <= 6; ++step) points += pointText(x + kLength * step / 6, y) + "|";
    return {{"strokeId", idText(70000 + n)},
            {"pt", points},
            {"order", n + 1},
            {"pageNo", 0},
            {"penStyle", kRedPen}};
}

std::string pageWithStrokes(int honestStrokes) {
    json page = json::parse(page_action(1, 1));
    page["strokes"] = json::array();
    for (int n = 0; n < honestStrokes; ++n) page["strokes"].push_back(honestStrokeOnPage(n));
    return page.dump();
}

// The flooder's strokes: the most samples a stroke may have, drawn on the page shown, none
// ended, their samples as far apart in time as a replay reproduces: each holds the flooder's
// pipe, and every later stroke waits behind it.
class FloodStrokes {
public:
    // Builds the large text once, so that next() only has to change the id.
    FloodStrokes() {
        json header = drawingJson(idText(0), kFlooder, true);
        header["pageId"] = idText(1);
        header["targetId"] = idText(1);
        header.erase("data");
        m_text = header.dump();
        // The dumped header ends in a closing brace; turning it into a comma lets the data array
        // be appended by hand. That is why "data" was erased above.
        m_text.back() = ',';
        m_text += "\"data\":[";
        for (size_t i = 0; i < VLCore::kMaxSequenceSamples; ++i) {
            if (i > 0) m_text += ',';
            m_text += json(sampleText(i == 0 ? 0 : 1,
                                      pointText(10.0f + static_cast<float>(i % 100), 20.0f),
                                      1765600000000LL + 400LL * static_cast<long long>(i)))
                          .dump();
        }
        m_text += "]}";
        m_idAt = m_text.find(idText(0));
    }
    // Overwrites the id in place, which relies on idText giving equally long texts for all numbers
    // used. The reference shows the newest stroke only, so a caller must copy it before the next
    // call.
    const std::string& next() {
        m_text.replace(m_idAt, idText(0).size(), idText(90000 + ++m_count));
        return m_text;
    }

private:
    std::string m_text;
    size_t m_idAt = 0;
    int m_count = 0;
};

// Counts over all requests recorded so far, so callers work with differences.
size_t joinsAsked(StandIn& service) {
    size_t joins = 0;
    for (const auto& request : service.requests())
        if (request.find("/Velorin/meeting/join") != std::string::npos) ++joins;
    return joins;
}

}  // namespace

WaitingFlood flood_beside_honest_drawer(StandIn& service, const std::string& session, int seconds) {
    WaitingFlood flood;
    // The attendees are named and an empty page is set before the first stroke that refers to
    // them.
    service.push(2, 10, attendees_message({kFlooder, kHonest}, ""), session);
    service.push(3, 3, pageWithStrokes(0), session);
    const size_t joinsBefore = joinsAsked(service);
    size_t joinsAnswered = joinsBefore;
    FloodStrokes strokes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // Taken before the work of the step, so the time spent building and pushing counts towards
        // the 500 ms.
        const auto next = std::chrono::steady_clock::now() + kStep;
        std::vector<std::string> batch = {strokes.next(), honestStroke(flood.honestStrokes++)};
        // The page a join brings holds everything relayed before it.
        const size_t joins = joinsAsked(service);
        // One page for each join not yet answered: two joins since the last step add two pages.
        // The counter has already been raised, so the page includes the honest stroke just ahead
        // of it in the batch.
        for (; joinsAnswered < joins; ++joinsAnswered)
            batch.push_back(pageWithStrokes(flood.honestStrokes));
        service.push(3, 3, batch, session);
        std::this_thread::sleep_until(next);
    }
    flood.pageRequests = joinsAsked(service) - joinsBefore;
    flood.sent = true;
    return flood;
}

int red_patches(const QImage& screen, const QRect& area) {
    // Clipping to the image keeps the pixel reads inside it, and the indexes below count from this
    // rectangle's corner.
    const QRect within = area.intersected(screen.rect());
    const auto red = [&](int x, int y) {
        const QRgb pixel = screen.pixel(x, y);
        return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
    };
    std::vector<bool> seen(static_cast<size_t>(within.width() * within.height()), false);
    const auto index = [&](int x, int y) {
        return static_cast<size_t>((y - within.top()) * within.width() + (x - within.left()));
    };
    int patches = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            if (seen[index(x, y)] || !red(x, y)) continue;
            ++patches;
            // Each unseen red pixel starts a fill that marks its whole patch, so the scan counts
            // the patch once. An explicit stack avoids deep recursion on large patches.
            std::vector<std::pair<int, int>> open = {{x, y}};
            seen[index(x, y)] = true;
            while (!open.empty()) {
                const auto [px, py] = open.back();
                open.pop_back();
                // Only the four side neighbours join a patch; two areas touching at a corner count
                // as two.
                for (const auto& [nx, ny] : {std::pair{px + 1, py}, std::pair{px - 1, py},
                                             std::pair{px, py + 1}, std::pair{px, py - 1}}) {
                    if (!within.contains(nx, ny) || seen[index(nx, ny)] || !red(nx, ny)) continue;
                    // Marked when pushed rather than when popped, so no pixel enters the stack
                    // twice.
                    seen[index(nx, ny)] = true;
                    open.push_back({nx, ny});
                }
            }
        }
    return patches;
}

}  // namespace VLTest
