/*
 * Replaces the service's renderer while a different GL context is current and checks that the
 * programs of both render contexts survive. The order of calls matters: a render context sets up
 * and releases its GL resources in whichever GL context is current at that moment.
 */
#include "io/velorin_service.h"
#include "render/context.h"
#include "render/gl/gl_program.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/program_service.h"

#include "support/engine_fixture.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

using VLIO::VelorinService;
using VLRender::GL::GLRenderService;
using VLRender::GL::ProgramService;

namespace {

// Programs hang off the GL render service, hence the cast; its result is used unchecked, so the
// context must be of a GL type.
std::shared_ptr<ProgramService> programsOf(const std::shared_ptr<VLRender::Context>& context) {
    return std::dynamic_pointer_cast<GLRenderService>(context->getRenderService())
        ->getProgramService();
}

}  // namespace

using VelorinServiceGLTest = VLTest::EngineFixture;

// A canvas re-created while another canvas's context is current: replacing the renderer must not
// delete GL programs through the context that happens to be current.
TEST_F(VelorinServiceGLTest, CreateRendererLeavesTheReplacedContextsProgramsAlone) {
    auto& service = VelorinService::instance();
    VLTest::GLTestContext first(true, 16, 16);
    ASSERT_TRUE(first.isValid());
    service.createRenderer(1);
    const auto replaced = service.getRenderContext();
    replaced->getRenderService()->init();

    VLTest::GLTestContext second(true, 16, 16);
    ASSERT_TRUE(second.isValid());
    auto other = std::make_shared<VLRender::Context>();
    ASSERT_TRUE(other->init(1));
    other->getRenderService()->init();

    service.createRenderer(1);
    EXPECT_NE(service.getRenderContext(), replaced);
    auto* gl = second.context().functions();
    // Unshared GL contexts number their programs independently, so the same id can exist in both;
    // a delete issued for the replaced one would hit these.
    for (int id = ProgramService::kColoredTriangle; id <= ProgramService::kGRAYTexturedRectangle;
         ++id) {
        const auto program = programsOf(other)->getProgram(id);
        ASSERT_NE(program, nullptr) << id;
        EXPECT_TRUE(gl->glIsProgram(program->getProgramId())) << id;
        EXPECT_NE(programsOf(replaced)->getProgram(id), nullptr) << id;
    }

    other->releaseResources();
    service.releaseRenderer();
    // The replaced programs were made in the first context, so that one must be current before
    // they are released.
    first.makeCurrent();
    replaced->releaseResources();
}
