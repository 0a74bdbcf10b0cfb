/*
 * Drives one participant's board through the engine's public interfaces and reads back what it
 * holds and shows. joinMeetingBoard comes first, as it sets up the topic, page, renderer and
 * screen that the rest look up through the channel board. The readers turn strokes, texts and
 * widgets into plain lines, so that the boards of two processes can be compared as strings. Where
 * a board, page or view is absent, they answer with an empty result.
 */
#include "support/meeting_board.h"

#include "core/datamodel/base_widget.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/action_executor_pool.h"
#include "core/hub/action_hub.h"
#include "core/hub/action_pipe.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/json_data.h"
#include "core/matrix4.h"
#include "core/number_text.h"
#include "core/rect.h"
#include "io/velorin_business_interface.h"
#include "io/velorin_file_interface.h"
#include "io/velorin_render_interface.h"
#include "render/model_layer.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/markable_view.h"
#include "render/view/single_page_view.h"
#include "support/board_json.h"

#include <cmath>
#include <string>

namespace VLTest {

bool joinMeetingBoard(const std::string& topicId, const char* screen, int width, int height,
                      const std::string& pageId) {
    if (!VLIO::VelorinBusinessInterface::joinTopic(topicId.c_str())) return false;
    // The page is built before it is known whether it will be needed, which keeps the time the
    // executor stands still short.
    auto page = std::make_shared<VLCore::DataModel::Page>();
    page->fromJson(VLCore::JsonData(pageJson(pageId.empty() ? idText(1) : pageId)));
    const auto hub = VLCore::DataHub::instance();
    const auto topic = hub->getTopic();
    if (!topic) return false;
    // A meeting that keeps its boards sends its page once it has accepted the join: that page
    // is the meeting's (its page count, what is drawn on it) and stays. The executor that sets
    // it stands still while this one is set, so that it cannot come between the look and the
    // setting.
    const auto executor = hub->getExecutorPool();
    if (executor) executor->stop();
    // A page that is already there is kept, and the one built above is then dropped.
    if (!topic->getPage()) topic->setPage(page);
    if (executor) executor->start();
    // The steps depend on each other: the renderer is created, then initialised, then given a
    // screen. A failure on the way returns false and leaves the earlier steps in place, the joined
    // topic among them.
    VLIO::VelorinRenderInterface::createRenderer(1);
    if (VLIO::VelorinRenderInterface::initializeRenderer() != 1) return false;
    if (!VLIO::VelorinRenderInterface::createScreen(0, screen, width, height)) return false;
    settleScreen(screen);
    return true;
}

void settleScreen(const char* screen) {
    // render answers whether there is more to draw, so the loop ends at the first frame that says
    // no. The limit of 20 frames keeps a screen that always asks for another from holding the test
    // forever.
    for (int frame = 0; frame < 20 && VLIO::VelorinRenderInterface::render(screen); ++frame) {
    }
}

std::vector<std::string> finishedStrokes() {
    std::vector<std::string> lines;
    const auto board = VLCore::getChannelBoard();
    const auto page = board ? board->getCurrentPage() : nullptr;
    const auto layer = page ? page->getMarkableLayer() : nullptr;
    // No board, no page and no layer all give an empty list, the same as a page without finished
    // strokes.
    if (!layer) return lines;
    for (const auto& entry : layer->getStrokes()) {
        auto& stroke = *entry.second;
        if (!stroke.isFinished()) continue;
        std::string points;
        // The stroke stays locked while its points are read, so that they come from one state of
        // it.
        stroke.lock();
        for (const auto& point : stroke.getPoints()) {
            // Every point ends with a bar, the last one too; strokePoints relies on that to find
            // it.
            points += VLCore::formatFloat(point.x()) + "," + VLCore::formatFloat(point.y()) + "," +
                      VLCore::formatFloat(point.getPressure()) + "|";
        }
        stroke.unlock();
        lines.push_back("stroke " + entry.first.str() + " " + stroke.getPenStyle().toString() +
                        " " + points);
    }
    return lines;
}

size_t drawnStrokeElements() {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto scene = screen ? screen->getPageScene() : nullptr;
    const auto page = scene ? scene->getPageView() : nullptr;
    // Each step down from the board may yield null, and the count is then 0, so 0 can also mean
    // that no page is shown yet.
    const auto view = page ? page->getMarkableView() : nullptr;
    if (!view) return 0;
    size_t count = 0;
    // The count adds the committed and the live layer, so a stroke present in both shows up as one
    // element too many.
    for (const auto& layer : {view->getCommittedLayer(), view->getLiveLayer()})
        if (layer) count += layer->elementCount();
    return count;
}

bool hubDrained() {
    const auto hub = VLCore::DataHub::instance()->getActionHub();
    // The hub is locked over the whole loop, so the pipes are all looked at in one state: without
    // it an action could enter a pipe already passed.
    std::lock_guard<VLCore::ActionHub> lock(*hub);
    for (const auto& entry : hub->pipes())
        if (entry.second->size() > 0) return false;
    return true;
}

std::vector<std::string> strokePoints(const std::string& line) {
    std::vector<std::string> points;
    // The points are what follows the last space, since the pen style before them may contain
    // spaces of its own. A stroke without points leaves a line that ends in a space, and so an
    // empty list.
    const std::string text = line.substr(line.rfind(' ') + 1);
    // Each piece runs up to the next bar: "1,2,0.5|3,4,0.5|" gives "1,2,0.5" and "3,4,0.5". Text
    // behind the last bar is left out.
    for (size_t start = 0, end; (end = text.find('|', start)) != std::string::npos; start = end + 1)
        points.push_back(text.substr(start, end - start));
    return points;
}

std::vector<std::string> shownTexts() {
    std::vector<std::string> lines;
    const auto board = VLCore::getChannelBoard();
    const auto page = board ? board->getCurrentPage() : nullptr;
    if (!page) return lines;
    // Widgets of other kinds fail the cast and are passed over, so the lines keep the page's order
    // among the text blocks alone.
    for (const auto& widget : page->getWidgets())
        if (const auto text = std::dynamic_pointer_cast<VLCore::DataModel::TextWidget>(widget))
            lines.push_back("text " + text->getId().str() + " " + text->getText());
    return lines;
}

void editTextBlock(const std::string& id, const std::string& text) {
    const auto board = VLCore::getChannelBoard();
    const auto page = board ? board->getCurrentPage() : nullptr;
    // Without a current page there is no page id to give, so the edit is dropped silently.
    if (!page) return;
    VLIO::VelorinFileInterface::updateText(id.c_str(), text.c_str(), "#ffff0000", "#00000000", 20,
                                           100, 200, 300, 80, page->getId().str().c_str());
}

std::string shownWidgets() {
    std::string line = "widgets";
    const auto board = VLCore::getChannelBoard();
    const auto page = board ? board->getCurrentPage() : nullptr;
    if (!page) return line;
    for (const auto& widget : page->getWidgets()) {
        const VLCore::Rect& bounds = widget->getBounds();
        float x0, y0, x1, y1;
        // Only two opposite corners are mapped. Bounds from (0, 0) to (300, 80) moved by (100,
        // 200) read "100,200,400,280", but under a rotation the two points are not the box around
        // the widget, and x0 may exceed x1.
        widget->getTransform().map(bounds.left(), bounds.top(), x0, y0);
        widget->getTransform().map(bounds.right(), bounds.bottom(), x1, y1);
        const float corners[] = {x0, y0, x1, y1};
        line += " " + widget->getId().str();
        // Rounding to whole units hides small float differences between boards. The first number
        // follows a space and the others a comma, which keeps each widget to two words.
        for (size_t i = 0; i < 4; ++i)
            line += (i == 0 ? " " : ",") + std::to_string(std::lround(corners[i]));
    }
    return line;
}

}  // namespace VLTest
