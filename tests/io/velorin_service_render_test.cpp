/*
 * Checks what createRenderer builds: a render context of the given type whose render service
 * carries the resources registered beforehand. A second call replaces the context held by the
 * service, and releaseRenderer leaves none.
 */
#include "io/velorin_service.h"
#include "render/context.h"
#include "render/render_service.h"

#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using VLIO::VelorinService;

class VelorinServiceRenderTest : public VLTest::EngineFixture {
protected:
    void TearDown() override { VelorinService::instance().releaseRenderer(); }
};

TEST_F(VelorinServiceRenderTest, CreateRendererStartsAContextWithTheRegisteredResources) {
    auto& service = VelorinService::instance();
    EXPECT_EQ(service.getRenderContext(), nullptr);
    service.addRenderResource({"LoadingAnimation.json", "LoadingAnimation.png", "animation"});
    service.addRenderResource({"Second.json", "Second.png", "second"});
    service.createRenderer(1);
    const auto context = service.getRenderContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->getType(), 1);
    EXPECT_FALSE(context->isContinuousMode());
    ASSERT_NE(context->getRenderService(), nullptr);
    const auto& resources = context->getRenderService()->getRenderResources();
    // The list may hold earlier entries, so the checks count from its end: the last two must be
    // those added here, in order.
    ASSERT_GE(resources.size(), 2u);
    EXPECT_EQ(std::prev(resources.end(), 2)->name, "animation");
    EXPECT_EQ(resources.back().descriptorPath, "Second.json");
    EXPECT_TRUE(logged("createRenderer"));

    service.createRenderer(1);
    // The test still holds the first context, so its address can't be reused and a different
    // pointer proves a new object.
    EXPECT_NE(service.getRenderContext(), context);
    service.releaseRenderer();
    EXPECT_EQ(service.getRenderContext(), nullptr);
}

TEST_F(VelorinServiceRenderTest, AnUnknownGLTypeLeavesAContextWithoutRenderService) {
    auto& service = VelorinService::instance();
    service.createRenderer(7);
    ASSERT_NE(service.getRenderContext(), nullptr);
    // An unknown type still gives a context, so a caller has to check the render service
    // separately.
    EXPECT_EQ(service.getRenderContext()->getRenderService(), nullptr);
}
