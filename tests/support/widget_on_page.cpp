/*
 * Gets a widget by parsing a temporary page that holds only it, then files it on the caller's page
 * and has the board create its view.
 */
#include "support/widget_on_page.h"

#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/json_data.h"
#include "render/scene/main_screen.h"
#include "render/view/widget_view.h"
#include "support/board_json.h"

namespace VLTest {

std::shared_ptr<VLRender::View::WidgetView> addWidgetToPage(VLCore::ChannelBoard& board,
                                                            VLCore::DataModel::Page& page,
                                                            const nlohmann::json& widgetJson) {
    nlohmann::json pageText = pageJson(idText(1));
    pageText["widgets"] = nlohmann::json::array({widgetJson});
    VLCore::DataModel::Page reader;
    reader.fromJson(VLCore::JsonData(pageText));
    const auto widget = reader.getWidgets().at(0);
    // The widget was read as part of another page, so its parent is set to the page it now joins.
    widget->setParentId(page.getId());
    page.addWidget(widget);
    board.addWidgetView(page.getId(), widget);
    // The result is empty without a main screen, and also when the view found is not a WidgetView.
    const auto screen = board.getMainScreen();
    return std::dynamic_pointer_cast<VLRender::View::WidgetView>(
        screen ? screen->findViewById(widget->getId()) : nullptr);
}

}  // namespace VLTest
