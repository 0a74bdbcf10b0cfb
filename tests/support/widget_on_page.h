#pragma once

#include <nlohmann/json.hpp>

#include <memory>

namespace VLCore {
class ChannelBoard;
namespace DataModel {
class Page;
}
}  // namespace VLCore

namespace VLRender::View {
class WidgetView;
}

namespace VLTest {

// The widget read from its JSON, filed on the page and given its view through the board, as a
// received widget arrives; the view the main screen made for it, or empty.
std::shared_ptr<VLRender::View::WidgetView> addWidgetToPage(VLCore::ChannelBoard& board,
                                                            VLCore::DataModel::Page& page,
                                                            const nlohmann::json& widgetJson);

}  // namespace VLTest
