#include "core/datamodel/stroke.h"
#include "core/datamodel/stylus_point.h"
#include "render/context.h"
#include "render/gl/gl_stroke_element.h"
#include "render/gl/model/colored_triangle_model.h"
#include "render/model_layer.h"
#include "render/view/base_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using VLCore::DataModel::Stroke;
using VLCore::DataModel::StylusPoint;

namespace {

std::vector<float> vertices(const VLRender::GL::GLStrokeElement& element) {
    const auto& positions = element.getDrawingModel()->getPositions();
    return std::vector<float>(positions.data(), positions.data() + positions.size());
}

StylusPoint sample(int i) {
    return StylusPoint(3.0f * i, (i % 7) * 2.5f, 0.5f);
}

}  // namespace

// A remote stroke grows on the executor's thread while the render thread draws frames: every
// frame sees whole samples, and the band ends as if the stroke had been drawn in one go.
TEST(StrokeElementConcurrency, SamplesAddedOnAnotherThreadWhileFramesTessellate) {
    constexpr int kSamples = 2000;
    auto context = std::make_shared<VLRender::Context>();
    auto view = std::make_shared<VLRender::View::BaseView>(context);
    auto stroke = std::make_shared<Stroke>();
    auto element = std::static_pointer_cast<VLRender::GL::GLStrokeElement>(
        view->getModelLayer()->createElement(4, context));
    element->bindModel(stroke);
    view->getModelLayer()->addElement(element);

    std::thread executor([&] {
        for (int i = 0; i < kSamples; ++i) stroke->addPoint(sample(i), i + 1 == kSamples);
    });
    while (!element->isFinished()) view->render(VLRender::Transform());
    executor.join();

    auto reference = std::make_shared<Stroke>();
    for (int i = 0; i < kSamples; ++i) reference->addPoint(sample(i), i + 1 == kSamples);
    VLRender::GL::GLStrokeElement oneShot(context);
    oneShot.bindModel(reference);
    oneShot.draw(VLRender::Transform());
    EXPECT_EQ(vertices(*element), vertices(oneShot));
    EXPECT_GT(context->getRenderRequestCount(), 1u);
}

// A remote stroke keeps growing on the executor's thread while the view that shows it closes:
// its element, still held (here by the test, as a gesture or the stroke's callback may hold it),
// never calls into the freed layer.
TEST(StrokeElementConcurrency, AViewDroppedWhileSamplesArrive) {
    for (int round = 0; round < 20; ++round) {
        auto context = std::make_shared<VLRender::Context>();
        auto view = std::make_shared<VLRender::View::BaseView>(context);
        auto stroke = std::make_shared<Stroke>();
        const auto element = view->getModelLayer()->createElement(4, context);
        element->bindModel(stroke);
        view->getModelLayer()->addElement(element);
        std::atomic<int> samples{0};
        std::atomic<bool> stop{false};
        std::thread executor([&] {
            for (int i = 0; !stop; ++i) {
                stroke->addPoint(sample(i), false);
                ++samples;
            }
        });
        while (samples < 20) std::this_thread::yield();
        view.reset();
        stop = true;
        executor.join();
        EXPECT_EQ(element->getLayer(), nullptr);
    }
}

TEST(ContextConcurrency, RenderRequestsFromManyThreadsAreAllCounted) {
    VLRender::Context context;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) context.requestRender(1);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(context.getRenderRequestCount(), 4000u);
}
