/*
 * Checks the models' work before anything is drawn: how vertex storage grows, how a rectangle
 * becomes strip corners or whole-pixel sizes, and which program a frame kind selects. The last
 * test follows the path from a model to the render service's mission queue. It reads the model's
 * shared pointer count to see whether a request was queued, so no mission has to run.
 */
#include "core/rect.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/model/bordered_rectangle_model.h"
#include "render/gl/model/colored_triangle_model.h"
#include "render/gl/model/textured_rectangle_model.h"
#include "render/gl/program_service.h"

#include <gtest/gtest.h>

using namespace VLRender::GL::Model;
using VLRender::GL::ProgramService;

TEST(VertexBuffer, GrowsByDoublingFromOneBlockAndClearKeepsTheMemory) {
    VertexBuffer buffer;
    EXPECT_EQ(buffer.data(), nullptr);
    for (int i = 0; i < 1024; ++i) buffer.push(static_cast<float>(i));
    EXPECT_EQ(buffer.capacity(), 1024);
    buffer.push(1024.0f);
    EXPECT_EQ(buffer.capacity(), 2048);
    EXPECT_EQ(buffer.at(1023), 1023.0f);
    // A vertex takes two floats, so 1025 floats make 512 vertices and the odd last one is not
    // counted.
    EXPECT_EQ(buffer.vertexCount(), 512);
    // Taken after the growth, which may move the data. The same address after clear() and a push
    // shows that clear() resets only the size.
    const float* memory = buffer.data();
    buffer.clear();
    EXPECT_EQ(buffer.size(), 0);
    buffer.push(1.0f);
    EXPECT_EQ(buffer.data(), memory);
}

TEST(VertexBuffer, ReserveOnlyAllocatesAnEmptyBuffer) {
    VertexBuffer buffer;
    buffer.reserve(8);
    EXPECT_EQ(buffer.capacity(), 8);
    // Nothing has been pushed, yet the second call changes nothing: what counts is whether memory
    // exists, not whether the size is 0.
    buffer.reserve(100);
    EXPECT_EQ(buffer.capacity(), 8);
}

TEST(DrawingModel, SetRectGivesAStripOfFourCorners) {
    auto model = std::make_shared<ColoredTriangleModel>();
    model->setRect(VLCore::Rect(10, 20, 30, 40));
    ASSERT_EQ(model->getVertexCount(), 4);
    // The rectangle is x, y, width, height, so right is 10 + 30 = 40 and bottom is 20 + 40 = 60.
    const float expected[8] = {10, 20, 10, 60, 40, 20, 40, 60};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(model->getPositions().at(i), expected[i]) << i;
}

TEST(BorderedRectangleModel, SizesAreWholePixelsCutTowardZero) {
    auto model = std::make_shared<BorderedRectangleModel>();
    model->setRect(VLCore::Rect(0, 0, 30.7f, 10));
    EXPECT_EQ(model->rectWidth(), 30.0f);
    // Negative sizes tell cutting from rounding down: floor would give -3 and -8 here.
    model->setRect(VLCore::Rect(5, 0, -2.5f, -7.9f));
    EXPECT_EQ(model->rectWidth(), -2.0f);
    EXPECT_EQ(model->rectHeight(), -7.0f);
    EXPECT_EQ(model->getLineWidth(), 3.0f);
}

TEST(TexturedRectangleModel, FrameKindPicksTheProgram) {
    const struct {
        int kind;
        int program;
    } cases[] = {
        {2, ProgramService::kTexturedRectangle},
        {1, ProgramService::kGRAYTexturedRectangle},
        {0, ProgramService::kYUVTexturedRectangle},
        {3, ProgramService::kYUVTexturedRectangle},
    };
    for (const auto& c : cases) {
        auto model = std::make_shared<TexturedRectangleModel>();
        EXPECT_EQ(model->getProgramId(), ProgramService::kTexturedRectangle);
        model->setFrameKind(c.kind);
        EXPECT_EQ(model->getProgramId(), c.program) << c.kind;
    }
}

TEST(DrawingModel, PostsWorkOnlyWhenItHasBuffersAndARenderService) {
    auto context = std::make_shared<VLRender::Context>();
    ASSERT_TRUE(context->init(1));
    auto service =
        std::dynamic_pointer_cast<VLRender::GL::GLRenderService>(context->getRenderService());
    auto model = std::make_shared<ColoredTriangleModel>();
    model->requestRelease();  // no context yet: nothing to post to
    model->setContext(context);
    model->requestUpdate(0);  // new model: draw uploads everything when it creates the buffers
    // A queued mission would hold a second reference, so a count of 1 shows that neither call
    // above posted anything.
    EXPECT_EQ(model.use_count(), 1);
    model->setBufferState(BaseDrawingModel::kCreated);
    model->requestUpdate(1);
    EXPECT_EQ(model.use_count(), 1);
    model->requestUpdate(0);
    model->requestRelease();
    EXPECT_EQ(model.use_count(), 3);  // each queued mission holds the model
    // Dropping the missions unrun also drops their references, leaving only the local pointer.
    service->getMissionQueue().clear();
    EXPECT_EQ(model.use_count(), 1);
}
