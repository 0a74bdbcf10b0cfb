// One participant of a convergence run: an engine of its own with a main screen on an offscreen
// ES context, rendered every 16 ms, that does what the driver asks as a user would, one JSON
// object per line on stdin, each answered by one JSON line on stdout:
//   {"op":"join","port":P,"sender":S,"session":X,"topic":T,"fileGroup":G}
//   {"op":"stroke","points":[[x,y,time],...],"eraser":false}
//       answers "stroke" (the id of the stroke drawn, or null) or "erased" (ids gone meanwhile)
//   {"op":"widget","resource":R,"rgb":[r,g,b],"rect":[x,y,width,height]}  answers "widget"
//   {"op":"move","resource":R,"by":[dx,dy],"time":t}  two fingers move the widget of resource R;
//       answers "moved" (its id, or null) and "placed" (its transform after the move)
//   {"op":"page","kind":K,"page":N}  asks for a board page as the page buttons do (kinds 6 next,
//       7 previous, 8 go to page N, 12 new page); answers "pageNo", the page shown then
//   {"op":"pageStroke","kind":K,"page":N,"wait":W,"points":[...]}  the same, then after W ms of
//       frames a stroke on whatever page shows; answers "stroke" as a stroke does
//   {"op":"text","resource":R,"text":T,"rect":[x,y,width,height]}  inserts a text block of id R;
//       answers "text" (R, or null)
//   {"op":"editText","resource":R,"text":T,"edits":N,"rect":[...]}  N edits of the block in a
//       row, each frame one, the last "T N"; answers "edited" (false when the block is not shown)
//   {"op":"dump"}  answers "board" (see support/board_compare.h, each page with its "texts"),
//       "page", "pageNo", "pageId", "pageSum", "drained" (nothing received waits) and
//       "reconnecting"
// After a session error it logs in and joins again with the same ids, as the application does.
// Ends when its stdin closes.
#include "core/command/ui_command.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/datamodel/text_widget.h"
#include "core/guid.h"
#include "core/hub/action_hub.h"
#include "core/hub/action_pipe.h"
#include "core/hub/board_style.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/md5.h"
#include "core/pipeline/touch_input_data.h"
#include "core/point.h"
#include "core/rect.h"
#include "io/server_info.h"
#include "io/velorin_business_interface.h"
#include "io/velorin_file_interface.h"
#include "io/velorin_menu_interface.h"
#include "io/velorin_network_interface.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/markable_view.h"
#include "render/view/single_page_view.h"
#include "support/board_dump.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"
#include "support/image_writer.h"
#include "support/meeting_board.h"
#include "support/meeting_fixture.h"
#include "support/stdin_lines.h"
#include "support/temp_dir.h"

#include <png.h>
#include <QGuiApplication>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

using VLTest::hubDrained;

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kScreen = "CONVERGE";
constexpr int kWidth = 2048;
constexpr int kHeight = 1280;
constexpr auto kFrame = std::chrono::milliseconds(16);
// A failed reconnect is tried again after this pause, as long as the session stays down.
constexpr auto kReconnectPause = std::chrono::milliseconds(500);
// How long an operation's own result may take to show on this board.
constexpr auto kLocalResultLimit = std::chrono::seconds(5);
constexpr int kLoginSucceeded = 0;
constexpr int kSessionAlreadyRegistered = 4;
constexpr float kPressure = 0.5f;
// Both fingers of a move, this far left and right of the widget's centre.
constexpr float kFingerSpread = 40.0f;
constexpr int kMoveSteps = 6;
// A moved widget is where its move put it once it stayed there this many frames in a row, or
// after this long.
constexpr int kStillFrames = 5;
constexpr auto kAnswerSettle = std::chrono::seconds(2);
// A replay counts as done when the hub stays empty this many frames in a row.
constexpr int kDrainedFrames = 30;
// With the join, well inside the driver's limit for an answer.
constexpr auto kReplayLimit = std::chrono::seconds(30);

std::atomic<bool> g_sessionFailed{false};
// The driver's channel: the engine prints to stdout too, which goes to stderr instead.
FILE* g_answers = nullptr;

struct Identity {
    std::string sender, session, topic;
};

void answer(const json& reply) {
    std::fprintf(g_answers, "%s\n", reply.dump().c_str());
    std::fflush(g_answers);
}

void renderFrame() {
    VLIO::VelorinRenderInterface::render(kScreen);
}

// Keeps rendering, one frame each 16 ms, until the condition holds or the limit passes.
template <class Condition>
bool renderUntil(Condition condition, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        renderFrame();
        std::this_thread::sleep_for(kFrame);
    }
    return true;
}

std::shared_ptr<VLCore::DataModel::Page> shownPage() {
    const auto board = VLCore::getChannelBoard();
    return board ? board->getCurrentPage() : nullptr;
}

bool pageShown() {
    const auto topic = VLCore::DataHub::instance()->getTopic();
    return topic && topic->getPage() && shownPage() == topic->getPage();
}

// Board units in, as the canvas sends them: fractions of the canvas, one unit aside.
void input(int source, int event, int id, float x, float y, int time) {
    VLIO::VelorinRenderInterface::handleInput(kScreen, source, event, id, (x - 1.0f) / kWidth,
                                              (y + 1.0f) / kHeight, kPressure, time, 0.0);
}

// Joins the topic; the stand-in then sends the page and every action of the topic.
bool enterTopic(const Identity& self) {
    if (!VLIO::VelorinBusinessInterface::joinTopic(self.topic.c_str())) return false;
    return renderUntil(pageShown, std::chrono::seconds(20));
}

// The application's reconnect: the same ids, the same topic. The participant goes on once its
// board has replayed the topic: an edit made meanwhile could be overtaken by an older one of the
// same widget still replaying, an order no board can settle.
void reconnect(const Identity& self) {
    g_sessionFailed = false;
    const int status = VLIO::VelorinBusinessInterface::login(self.sender, self.session);
    if ((status != kLoginSucceeded && status != kSessionAlreadyRegistered) || !enterTopic(self)) {
        g_sessionFailed = true;
        std::this_thread::sleep_for(kReconnectPause);
        return;
    }
    int quiet = 0;
    renderUntil([&] { return (quiet = hubDrained() ? quiet + 1 : 0) >= kDrainedFrames; },
                kReplayLimit);
}

// The strokes the screen shows: the page the user erases on, even while the session is down and
// the board holds no current page.
std::shared_ptr<VLCore::DataModel::MarkableLayer> shownLayer() {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto scene = screen ? screen->getPageScene() : nullptr;
    const auto view = scene ? scene->getPageView() : nullptr;
    const auto strokes = view ? view->getMarkableView() : nullptr;
    return strokes ? strokes->getMarkableLayer() : nullptr;
}

// Whatever erased them: a stroke that arrives during an eraser pass can be erased by it before
// any look at the board sees it.
std::set<VLCore::Guid> removedStrokes(
    const std::shared_ptr<VLCore::DataModel::MarkableLayer>& layer) {
    return layer ? layer->getRemovedStrokes() : std::set<VLCore::Guid>();
}

// The finished stroke of the layer with exactly these points.
json strokeWithPoints(const std::shared_ptr<VLCore::DataModel::MarkableLayer>& layer,
                      const json& points) {
    if (!layer) return nullptr;
    for (const auto& entry : layer->getStrokes()) {
        auto& stroke = *entry.second;
        if (!stroke.isFinished()) continue;
        stroke.lock();
        const auto& drawn = stroke.getPoints();
        bool same = drawn.size() == points.size();
        for (size_t i = 0; same && i < drawn.size(); ++i)
            same = drawn[i].x() == points[i][0].get<float>() &&
                   drawn[i].y() == points[i][1].get<float>();
        stroke.unlock();
        if (same) return entry.first.str();
    }
    return nullptr;
}

// The mouse over the points, a frame after each.
void drawPoints(const json& points) {
    for (size_t i = 0; i < points.size(); ++i) {
        const int event = i == 0                   ? VLCore::kTouchBegin
                          : i + 1 == points.size() ? VLCore::kTouchEnd
                                                   : VLCore::kTouchMove;
        input(VLCore::kSourceLeftMouse, event, 1, points[i][0], points[i][1], points[i][2]);
        renderFrame();
    }
}

// The id of the stroke drawn with these points once it shows on the layer, or null.
json finishedStroke(const std::shared_ptr<VLCore::DataModel::MarkableLayer>& layer,
                    const json& points) {
    json id = nullptr;
    renderUntil([&] { return !(id = strokeWithPoints(layer, points)).is_null(); },
                kLocalResultLimit);
    return id;
}

json drawStroke(const json& command) {
    const bool eraser = command.value("eraser", false);
    const json& points = command["points"];
    // The page it starts on: a page turned meanwhile takes its strokes off the board unerased.
    const auto layer = shownLayer();
    const auto before = removedStrokes(layer);
    VLIO::VelorinMenuInterface::setEditMode(0, eraser ? VLCore::kEditEraser : VLCore::kEditInk);
    drawPoints(points);
    if (!eraser) {
        const auto page = shownPage();
        return {{"ok", true},
                {"stroke", finishedStroke(page ? page->getMarkableLayer() : nullptr, points)}};
    }
    renderUntil([] { return false; }, kFrame * 4);
    json erased = json::array();
    for (const auto& id : removedStrokes(layer))
        if (!before.count(id)) erased.push_back(id.str());
    VLIO::VelorinMenuInterface::setEditMode(0, VLCore::kEditInk);
    return {{"ok", true}, {"erased", erased}};
}

std::shared_ptr<VLCore::DataModel::BaseWidget> widgetOfResource(const std::string& resourceId) {
    const auto page = shownPage();
    if (page)
        for (const auto& widget : page->getWidgets())
            if (widget->getResourceId().str() == resourceId) return widget;
    return nullptr;
}

json insertPicture(const json& command, const VLTest::TempDir& dir) {
    const std::string resource = command["resource"];
    const std::string name = "picture-" + resource.substr(resource.size() - 4) + ".png";
    VLTest::PngPicture picture;
    picture.width = picture.height = 16;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    for (int i = 0; i < 16 * 16; ++i)
        for (int c = 0; c < 3; ++c) picture.rows.push_back(command["rgb"][c].get<uint8_t>());
    const std::string path = dir.file(name);
    VLTest::writePng(path, picture);
    const std::string md5 = VLCore::fileMd5(path);
    const json& rect = command["rect"];
    VLIO::VelorinFileInterface::insertLocalFile(resource.c_str(), name.c_str(), md5.c_str(),
                                                path.c_str(), rect[0], rect[1], rect[2], rect[3]);
    std::shared_ptr<VLCore::DataModel::BaseWidget> widget;
    renderUntil([&] { return (widget = widgetOfResource(resource)) != nullptr; },
                kLocalResultLimit);
    return {{"ok", true}, {"widget", widget ? json(widget->getId().str()) : json(nullptr)}};
}

// Where the widget is on the board: its bounds' corners through its transform, which scales a
// picture placed larger than the board shows it.
VLCore::Rect placedRect(VLCore::DataModel::BaseWidget& widget) {
    const VLCore::Rect& bounds = widget.getBounds();
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    widget.getTransform().map(bounds.left(), bounds.top(), x0, y0);
    widget.getTransform().map(bounds.right(), bounds.bottom(), x1, y1);
    return VLCore::Rect(std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
}

// Where two fingers take this widget and no other: each widget has one mover, and fingers on a
// widget lying over it would move that one instead. None when the others cover it all.
std::optional<VLCore::Point> uncoveredGrip(VLCore::DataModel::BaseWidget& widget) {
    const VLCore::Rect rect = placedRect(widget);
    std::vector<VLCore::Rect> others;
    if (const auto page = shownPage())
        for (const auto& other : page->getWidgets())
            if (other->getId() != widget.getId()) others.push_back(placedRect(*other));
    for (float fy : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f})
        for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
            const float x = rect.x() + rect.width() * fx, y = rect.y() + rect.height() * fy;
            bool free = true;
            for (float px : {x - kFingerSpread, x, x + kFingerSpread}) {
                free = free && rect.contains(px, y);
                for (const auto& other : others) free = free && !other.contains(px, y);
            }
            if (free) return VLCore::Point(x, y);
        }
    return std::nullopt;
}

json moveWidget(const json& command) {
    // Not there yet when another participant inserted it and it has not arrived.
    const auto widget = widgetOfResource(command.value("resource", ""));
    const auto grip = widget ? uncoveredGrip(*widget) : std::nullopt;
    if (!grip) return {{"ok", true}, {"moved", nullptr}};
    const float x = grip->getX(), y = grip->getY();
    const float dx = command["by"][0], dy = command["by"][1];
    int time = command["time"];
    for (int step = 0; step <= kMoveSteps; ++step) {
        const int event = step == 0 ? VLCore::kTouchBegin : VLCore::kTouchMove;
        const float along = static_cast<float>(step) / kMoveSteps;
        for (int finger : {1, 2}) {
            const float side = finger == 1 ? -kFingerSpread : kFingerSpread;
            input(VLCore::kSourceTouch, event, finger, x + side + dx * along, y + dy * along,
                  time++);
        }
        renderFrame();
    }
    for (int finger : {1, 2}) {
        const float side = finger == 1 ? -kFingerSpread : kFingerSpread;
        input(VLCore::kSourceTouch, VLCore::kTouchEnd, finger, x + side + dx, y + dy, time++);
    }
    renderFrame();
    // Where the gesture left the widget once the board has taken all of it in: a loaded board
    // runs the end of a move some frames later.
    json placed = VLTest::dumpWidget(*widget)["transform"];
    int still = 0;
    renderUntil(
        [&] {
            json now = VLTest::dumpWidget(*widget)["transform"];
            still = now == placed ? still + 1 : 0;
            placed = std::move(now);
            return still >= kStillFrames;
        },
        kAnswerSettle);
    return {{"ok", true}, {"moved", widget->getId().str()}, {"placed", placed}};
}

// Whether the server is asked for a page: the page buttons send nothing past either end.
bool asksForPage(int kind, int pageNo, const VLCore::DataModel::Page& shown) {
    switch (kind) {
        case VLCore::Command::kNextPage:
            return shown.getPageNo() < shown.getPageSum();
        case VLCore::Command::kPreviousPage:
            return shown.getPageNo() > 1;
        case VLCore::Command::kGoToPage:
            return pageNo >= 1 && pageNo <= shown.getPageSum() && pageNo != shown.getPageNo();
        default:
            return kind == VLCore::Command::kNewPage;
    }
}

// The server answers a page request with the page for the whole topic; another participant's
// turn may come first.
json turnPage(const json& command) {
    const int kind = command.value("kind", 0);
    const auto before = shownPage();
    if (!before) return {{"ok", true}, {"pageNo", nullptr}};
    VLIO::VelorinMenuInterface::sendUICommand(kind, std::to_string(command.value("page", 0)));
    renderFrame();
    if (asksForPage(kind, command.value("page", 0), *before))
        renderUntil([&] { return shownPage() != before; }, kLocalResultLimit);
    const auto after = shownPage();
    return {{"ok", true}, {"pageNo", after ? json(after->getPageNo()) : json(nullptr)}};
}

// A stroke begun right after a page button, the new page shown or not yet: it belongs to the
// page on screen when it began, wherever the board has turned since.
json turnPageThenDraw(const json& command) {
    if (!shownPage()) return {{"ok", true}, {"stroke", nullptr}};
    VLIO::VelorinMenuInterface::sendUICommand(command.value("kind", 0),
                                              std::to_string(command.value("page", 0)));
    const auto wait = std::chrono::milliseconds(command.value("wait", 0));
    const auto drawFrom = Clock::now() + wait;
    renderUntil([&] { return Clock::now() >= drawFrom; }, wait + kFrame);
    const auto layer = shownLayer();
    VLIO::VelorinMenuInterface::setEditMode(0, VLCore::kEditInk);
    drawPoints(command["points"]);
    return {{"ok", true}, {"stroke", finishedStroke(layer, command["points"])}};
}

bool textBlockShown(const std::string& id) {
    const auto page = shownPage();
    if (page)
        for (const auto& widget : page->getWidgets())
            if (widget->getId().str() == id &&
                std::dynamic_pointer_cast<VLCore::DataModel::TextWidget>(widget))
                return true;
    return false;
}

json insertTextBlock(const json& command) {
    const std::string id = command["resource"];
    const json& rect = command["rect"];
    if (!VLIO::VelorinFileInterface::insertText(id.c_str(), command.value("text", "").c_str(),
                                                "#ff000000", "#00000000", 20, rect[0], rect[1],
                                                rect[2], rect[3]))
        return {{"ok", true}, {"text", nullptr}};
    const bool shown = renderUntil([&] { return textBlockShown(id); }, kLocalResultLimit);
    return {{"ok", true}, {"text", shown ? json(id) : json(nullptr)}};
}

// As the board's text editor sends them: each edit the whole block, its text and place.
json editTextBlock(const json& command) {
    const std::string id = command["resource"];
    const auto page = shownPage();
    if (!page || !textBlockShown(id)) return {{"ok", true}, {"edited", false}};
    const json& rect = command["rect"];
    const int edits = command.value("edits", 1);
    for (int n = 1; n <= edits; ++n) {
        const std::string text = command.value("text", "") + " " + std::to_string(n);
        VLIO::VelorinFileInterface::updateText(id.c_str(), text.c_str(), "#ff000000", "#00000000",
                                               20, rect[0].get<int>() + n, rect[1], rect[2],
                                               rect[3], page->getId().str().c_str());
        renderFrame();
    }
    return {{"ok", true}, {"edited", true}};
}

// The board's dump with the texts of the page shown, which the widget dump leaves out.
json boardWithTexts() {
    json board = VLTest::dumpBoard();
    for (auto& page : board["pages"]) page["texts"] = VLTest::shownTexts();
    return board;
}

json handle(const json& command, Identity& self, const VLTest::TempDir& dir) {
    const std::string op = command.value("op", "");
    if (op == "join") {
        self = {command["sender"], command["session"], command["topic"]};
        VLTest::useStandInPort(command["port"]);
        VLIO::ServerInfo file;
        const std::string port = std::to_string(command["port"].get<int>());
        file.set("127.0.0.1", port.c_str(), "http");
        VLIO::VelorinService::instance().setServer("file", file);
        VLCore::getChannelBoard()->setFileGroupId(
            VLCore::Guid(command["fileGroup"].get<std::string>()));
        if (VLIO::VelorinBusinessInterface::login(self.sender, self.session) != kLoginSucceeded)
            return {{"ok", false}, {"error", "login"}};
        VLIO::VelorinRenderInterface::createRenderer(1);
        if (VLIO::VelorinRenderInterface::initializeRenderer() != 1 ||
            !VLIO::VelorinRenderInterface::createScreen(0, kScreen, kWidth, kHeight))
            return {{"ok", false}, {"error", "screen"}};
        return enterTopic(self) ? json{{"ok", true}} : json{{"ok", false}, {"error", "join"}};
    }
    if (op == "stroke") return drawStroke(command);
    if (op == "widget") return insertPicture(command, dir);
    if (op == "move") return moveWidget(command);
    if (op == "page") return turnPage(command);
    if (op == "pageStroke") return turnPageThenDraw(command);
    if (op == "text") return insertTextBlock(command);
    if (op == "editText") return editTextBlock(command);
    if (op == "dump") {
        renderFrame();
        const auto page = shownPage();
        return {{"ok", true},
                {"board", boardWithTexts()},
                {"page", pageShown()},
                {"pageNo", page ? page->getPageNo() : 0},
                {"pageId", page ? page->getId().str() : ""},
                {"pageSum", page ? page->getPageSum() : 0},
                {"drained", hubDrained()},
                {"reconnecting", g_sessionFailed.load()}};
    }
    return {{"ok", false}, {"error", "unknown op"}};
}

}  // namespace

int main(int argc, char** argv) {
    g_answers = fdopen(dup(STDOUT_FILENO), "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_ALL, "");

    VLTest::GLTestContext gl(true, kWidth, kHeight);
    if (!gl.isValid()) {
        answer({{"ok", false}, {"error", "gl"}});
        return 1;
    }
    VLTest::TempDir dir;
    auto& service = VLIO::VelorinService::instance();
    if (!VLTest::initParticipantEngine(dir)) {
        answer({{"ok", false}, {"error", "init"}});
        return 1;
    }
    service.getSession()->set_limits(VLTest::ampleLimits());
    VLIO::VelorinNetworkInterface::setSessionErrorCallback(
        [](const char*, int) { g_sessionFailed = true; });

    Identity self;
    std::string pending;
    std::vector<std::string> lines;
    while (VLTest::readStdinLines(pending, lines, static_cast<int>(kFrame.count()))) {
        for (const auto& line : lines) {
            const json command = json::parse(line, nullptr, false);
            try {
                answer(command.is_object() ? handle(command, self, dir)
                                           : json{{"ok", false}, {"error", "not JSON"}});
            } catch (const std::exception& error) {
                answer({{"ok", false}, {"error", error.what()}});
            }
        }
        lines.clear();
        if (g_sessionFailed && !self.topic.empty()) reconnect(self);
        renderFrame();
    }

    VLIO::VelorinRenderInterface::releaseScreen(kScreen);
    VLIO::VelorinBusinessInterface::leaveTopic(self.topic.c_str());
    VLIO::VelorinRenderInterface::releaseRenderer();
    VLIO::VelorinBusinessInterface::logout();
    service.stop();
    return 0;
}
