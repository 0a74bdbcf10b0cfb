#include "core/matrix4.h"
#include "render/context.h"
#include "render/view/base_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using VLCore::Matrix4;
using VLRender::Context;
using VLRender::View::BaseView;

namespace {

Matrix4 shifted(float x) {
    return Matrix4::affine(1.0f, 0.0f, 0.0f, 1.0f, x, 2.0f * x);
}

}  // namespace

// An element keeps no placement of its own until one other than the identity comes, and reads
// the same either way.
TEST(ElementPlacement, ReadsBackEveryPlacementFromTheIdentityOn) {
    const auto context = std::make_shared<Context>();
    const struct {
        std::vector<Matrix4> placements;
        Matrix4 expected;
        const char* what;
    } cases[] = {
        {{}, Matrix4(), "never placed"},
        {{Matrix4()}, Matrix4(), "placed at the identity"},
        {{shifted(5)}, shifted(5), "placed once"},
        {{shifted(5), Matrix4()}, Matrix4(), "placed and put back"},
        {{Matrix4(), shifted(3), shifted(7)}, shifted(7), "the last of several"},
    };
    for (const auto& c : cases) {
        BaseView view(context);
        for (const Matrix4& placement : c.placements) view.setTransform(placement);
        EXPECT_EQ(view.getLocalTransform().getMatrix(), c.expected) << c.what;
        EXPECT_EQ(view.getLocalTransform().getScale(), 1.0f) << c.what;
    }
}

// Threads placing a fresh element for the first time at once, while another reads it: every
// read is the identity or one whole placement, and the element ends at one of them.
TEST(ElementPlacementConcurrency, FirstPlacementsFromManyThreadsAtOnce) {
    constexpr int kPlacers = 4;
    const auto context = std::make_shared<Context>();
    for (int round = 0; round < 200; ++round) {
        BaseView view(context);
        std::atomic<int> ready{0};
        std::atomic<bool> torn{false};
        auto known = [](const Matrix4& m) {
            if (m == Matrix4()) return true;
            for (int p = 1; p <= kPlacers; ++p)
                if (m == shifted(static_cast<float>(p))) return true;
            return false;
        };
        auto startTogether = [&] {
            ++ready;
            while (ready < kPlacers + 1) std::this_thread::yield();
        };
        std::vector<std::thread> threads;
        for (int p = 1; p <= kPlacers; ++p)
            threads.emplace_back([&, p] {
                startTogether();
                view.setTransform(shifted(static_cast<float>(p)));
            });
        threads.emplace_back([&] {
            startTogether();
            for (int i = 0; i < 50; ++i)
                if (!known(view.getLocalTransform().getMatrix())) torn = true;
        });
        for (auto& thread : threads) thread.join();
        EXPECT_FALSE(torn) << "round " << round;
        const Matrix4 last = view.getLocalTransform().getMatrix();
        EXPECT_TRUE(known(last) && last != Matrix4()) << "round " << round;
    }
}
