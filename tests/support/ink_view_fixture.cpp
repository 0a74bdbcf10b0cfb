/*
 * Binds a markable view to a page's ink layer and owner id, and gives tests a page, its view and a
 * clock they set by hand.
 */
#include "support/ink_view_fixture.h"

#include "core/datamodel/page.h"
#include "core/rect.h"
#include "render/context.h"
#include "render/view/markable_view.h"
#include "support/board_json.h"

namespace VLTest {

std::shared_ptr<VLRender::View::MarkableView> inkView(
    const std::shared_ptr<VLCore::DataModel::Page>& page,
    std::shared_ptr<VLRender::Context> context) {
    auto view = std::make_shared<VLRender::View::MarkableView>(std::move(context));
    view->setBounds(VLCore::Rect(0, 0, 2048, 1280));
    view->setMarkableLayer(page->getMarkableLayer());
    view->setOwnerId(page->getId());
    return view;
}

void InkViewFixture::SetUp() {
    EngineFixture::SetUp();
    m_page = numberedPage(1, 3);
    m_view = inkView(m_page, std::make_shared<VLRender::Context>());
}

VLCore::TickClock InkViewFixture::clock() {
    // The lambda reads m_now at each call, so a test moves time by changing that field. It holds
    // this, so the clock must not be used after the fixture is gone.
    return [this] { return m_now * VLCore::kTicksPerMillisecond; };
}

}  // namespace VLTest
