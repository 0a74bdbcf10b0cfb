#pragma once

#include "core/clock.h"
#include "support/engine_fixture.h"

#include <cstdint>
#include <memory>

namespace VLCore::DataModel {
class Page;
}

namespace VLRender {
class Context;
namespace View {
class MarkableView;
}
}  // namespace VLRender

namespace VLTest {

// A markable view over the ink of a page of the default board, as the page view binds it.
std::shared_ptr<VLRender::View::MarkableView> inkView(
    const std::shared_ptr<VLCore::DataModel::Page>& page,
    std::shared_ptr<VLRender::Context> context);

// A page (id idText(1)) and its ink view, for executors that replay received actions onto it
// on the test's clock.
class InkViewFixture : public EngineFixture {
protected:
    void SetUp() override;

    // Milliseconds from m_now.
    VLCore::TickClock clock();

    int64_t m_now = 1000000;
    std::shared_ptr<VLCore::DataModel::Page> m_page;
    std::shared_ptr<VLRender::View::MarkableView> m_view;
};

}  // namespace VLTest
