#pragma once

#include "core/rect.h"
#include "support/recording_session.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace VLCore {
class ChannelBoard;
namespace DataModel {
class Page;
}
}  // namespace VLCore

namespace VLRender {
class Context;
namespace Scene {
class PageScene;
}
namespace View {
class HandleContainerView;
class WidgetView;
}  // namespace View
}  // namespace VLRender

namespace VLTest {

// The board's main screen shows page 1 of 3 with one image widget and its selection handles;
// what the board sends is recorded. Without a context nothing is drawn.
class PageHandlesFixture : public SessionFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The render context of the main screen; empty unless a subclass sets one before SetUp.
    std::shared_ptr<VLRender::Context> m_context;

    std::shared_ptr<VLRender::Scene::PageScene> scene() const;
    // The widget read from its JSON, placed on the page and given its view on the page view.
    std::shared_ptr<VLRender::View::WidgetView> addWidget(const nlohmann::json& widgetJson);
    // Places the view at the bounds with the identity transform, selects it and lays the
    // handles out.
    void selectAt(const std::shared_ptr<VLRender::View::WidgetView>& view,
                  const VLCore::Rect& bounds);
    // The command actions with that code sent so far, once there are at least that many.
    std::vector<nlohmann::json> commandsWith(int code, size_t count = 1);

    std::shared_ptr<VLCore::DataModel::Page> m_page;
    std::shared_ptr<VLCore::ChannelBoard> m_board;
    std::shared_ptr<VLRender::View::WidgetView> m_image;
    std::shared_ptr<VLRender::View::HandleContainerView> m_handles;
};

}  // namespace VLTest
