/*
 * Reads the engine's live board into JSON so that boards can be compared. dumpBoard() goes from
 * the channel's board to its current page, passes widgets to dumpWidget() and strokes to
 * dumpStroke(), and leaves layout and sorting to the functions of board_compare.h.
 */
#include "support/board_dump.h"

#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "support/board_compare.h"

namespace VLTest {

using nlohmann::json;

namespace {

json dumpStroke(VLCore::DataModel::Stroke& stroke) {
    std::vector<std::array<float, 3>> points;
    // The lock covers only the copying of the points; the JSON is built from the copy after
    // unlock().
    stroke.lock();
    for (const auto& point : stroke.getPoints())
        points.push_back({point.x(), point.y(), point.getPressure()});
    stroke.unlock();
    return strokeDump(stroke.getId().str(), stroke.getPenStyle().toString(), points);
}

}  // namespace

json dumpWidget(VLCore::DataModel::BaseWidget& widget) {
    // A widget whose resource is not found is still dumped, with an empty MD5.
    const auto resource = VLCache::ResourceService::instance().findResource(widget.getResourceId());
    const auto& bounds = widget.getBounds();
    return widgetDump(
        widget.getId().str(), widget.getModelType(), resource ? resource->getMd5sum() : "",
        {bounds.x(), bounds.y(), bounds.width(), bounds.height()}, widget.getTransform().data());
}

json dumpBoard() {
    json pages = json::array();
    const auto board = VLCore::getChannelBoard();
    // Without a board or a current page the result is {"pages": []}.
    const auto page = board ? board->getCurrentPage() : nullptr;
    if (page) {
        std::vector<json> widgets, strokes;
        for (const auto& widget : page->getWidgets()) widgets.push_back(dumpWidget(*widget));
        // A page without a markable layer is dumped with no strokes.
        if (const auto layer = page->getMarkableLayer())
            for (const auto& entry : layer->getStrokes())
                strokes.push_back(dumpStroke(*entry.second));
        pages.push_back(pageDump(page->getId().str(), page->getBgColor(), std::move(widgets),
                                 std::move(strokes)));
    }
    return {{"pages", std::move(pages)}};
}

}  // namespace VLTest
