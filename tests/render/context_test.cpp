/*
 * Checks the render context and the work queued for the GL side, without a real GL context. A
 * context makes its render service in init() and counts render requests; the service keeps a queue
 * of missions that run when runPendingMissions() is called. Frames and functions that only record
 * their calls stand in for GL work, and shared-pointer counts show who still holds an object.
 * Together the tests fix that queued work runs once, in order, and is dropped unrun with its
 * service.
 */
#include "render/context.h"
#include "mission/frame_resource_mission.h"
#include "mission/graphic_resource_mission.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/model/colored_triangle_model.h"
#include "render/gl/texture_service.h"
#include "render/media/frame.h"

#include <gtest/gtest.h>

#include <vector>

using velorin::mission::graphic_resource_mission;
using VLRender::Context;
using VLRender::GL::GLRenderService;

namespace {

// Counts what the GL side would do with it.
class RecordingFrame : public VLRender::Media::Frame {
public:
    // The count is above zero after the increment, so every call reports success.
    bool prepare() override { return ++prepared > 0; }
    void release() override { ++released; }
    void resetTexture(std::shared_ptr<Context>) override {}
    void resolveTexture(std::shared_ptr<Context>) override {}
    int prepared = 0;
    int released = 0;
};

// Gives null both when the context has no service yet and when the service is of another type.
std::shared_ptr<GLRenderService> glService(const Context& context) {
    return std::dynamic_pointer_cast<GLRenderService>(context.getRenderService());
}

}  // namespace

TEST(Context, InitAcceptsOnlyTheThreeGLTypes) {
    for (int type : {3, -1, 100}) {
        // A fresh context for each type, so a refused type cannot hide behind a service made by an
        // earlier one.
        Context context;
        EXPECT_FALSE(context.init(type)) << type;
        EXPECT_EQ(context.getRenderService(), nullptr);
    }
    for (int type : {0, 1, 2}) {
        Context context;
        EXPECT_TRUE(context.init(type)) << type;
        ASSERT_NE(glService(context), nullptr);
        EXPECT_EQ(context.getType(), type);
        EXPECT_EQ(context.getRenderService()->getGLType(), type);
    }
}

TEST(Context, RequestsCountAndCallBackOnlyOnDemand) {
    Context context;
    EXPECT_FALSE(context.isContinuousMode());
    // Counted although no callback is set, which is why the count below is 3 while calls is 2.
    context.requestRender(1);  // the default callback does nothing
    int calls = 0;
    context.setRenderCallback([&] { ++calls; });
    context.requestRender(1);
    context.requestRender(42);
    EXPECT_EQ(context.getRenderRequestCount(), 3u);
    EXPECT_EQ(calls, 2);
    // In continuous mode frames come without being asked for, so a request only raises the count
    // and the callback stays silent.
    context.setRenderMode(Context::kContinuous);
    context.requestRender(1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(context.getRenderRequestCount(), 4u);
}

TEST(GLRenderService, KeepsRenderResourcesInOrder) {
    GLRenderService service;
    // The result is the number of resources held after adding, so it starts at 1.
    EXPECT_EQ(service.addRenderResource({"a.json", "a.png", "a"}), 1);
    EXPECT_EQ(service.addRenderResource({"b.json", "b.png", "b"}), 2);
    EXPECT_EQ(service.addRenderResource({"c.json", "c.png", "c"}), 3);
    std::vector<std::string> names;
    for (const auto& resource : service.getRenderResources()) names.push_back(resource.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(GLRenderService, RunsMissionsOncePerPassInPostingOrder) {
    GLRenderService service;
    service.runPendingMissions();  // empty: returns at once
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        auto mission =
            std::make_shared<graphic_resource_mission>(graphic_resource_mission::kRunFunction);
        // Takes i by value, since the loop variable is gone when the mission runs; order is taken
        // by reference and outlives both passes.
        mission->set_function([&order, i] { order.push_back(i); });
        service.getMissionQueue().post(mission);
    }
    service.runPendingMissions();
    // A second pass finds the queue empty. Without that, order would hold 0, 1, 2 twice.
    service.runPendingMissions();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(GLRenderService, DroppingTheServiceRunsNoQueuedMission) {
    bool ran = false;
    auto model = std::make_shared<VLRender::GL::Model::ColoredTriangleModel>();
    {
        GLRenderService service;
        auto mission =
            std::make_shared<graphic_resource_mission>(graphic_resource_mission::kRunFunction);
        mission->set_function([&ran] { ran = true; });
        mission->set_target(model);
        service.getMissionQueue().post(mission);
        // One owner is the test, the other the mission. When the block ends, the local mission
        // pointer goes first and then the service with its queue, so a count of 1 afterwards
        // proves that the mission was destroyed and not leaked.
        EXPECT_EQ(model.use_count(), 2);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(model.use_count(), 1);
}

TEST(GraphicResourceMission, KindsWithoutAnActionDoNothing) {
    auto model = std::make_shared<VLRender::GL::Model::ColoredTriangleModel>();
    // The target is set, so nothing but the kind keeps these missions from acting on the model,
    // which must stay in its new state.
    for (int kind : {1, 3, 7}) {
        graphic_resource_mission mission(kind);
        mission.set_target(model);
        mission.execute();
        EXPECT_EQ(mission.get_kind(), kind);
    }
    EXPECT_EQ(model->getBufferState(), VLRender::GL::Model::BaseDrawingModel::kNew);
}

TEST(GLRenderService, PostFrameReleaseReleasesOnTheNextPassOnly) {
    GLRenderService service;
    auto frame = std::make_shared<RecordingFrame>();
    service.postFrameRelease(frame);
    EXPECT_EQ(frame->released, 0);
    EXPECT_EQ(frame.use_count(), 2);  // the mission keeps the frame alive
    service.runPendingMissions();
    // The second pass must not release the frame again; the use count of 1 shows that the mission
    // is gone.
    service.runPendingMissions();
    EXPECT_EQ(frame->released, 1);
    EXPECT_EQ(frame.use_count(), 1);
}

TEST(FrameResourceMission, PreparesReleasesOrDoesNothingByKind) {
    // Kind 0 prepares, kind 1 releases, and kind 2 leaves the frame alone.
    for (int kind : {0, 1, 2}) {
        auto frame = std::make_shared<RecordingFrame>();
        velorin::mission::frame_resource_mission mission(kind);
        mission.set_target(frame);
        mission.execute();
        EXPECT_EQ(frame->prepared, kind == 0 ? 1 : 0) << kind;
        EXPECT_EQ(frame->released, kind == 1 ? 1 : 0) << kind;
    }
}

TEST(TextureService, KeepsTheFirstFrameUnderANameAndReleasesAllOnce) {
    VLRender::GL::TextureService textures;
    auto first = std::make_shared<RecordingFrame>();
    auto second = std::make_shared<RecordingFrame>();
    textures.addTexture("atlas", first);
    // The name is taken, so the first frame stays and this call changes nothing. The second frame
    // is held only under "sprite", which is why releaseAll() releases each frame exactly once.
    textures.addTexture("atlas", second);
    textures.addTexture("sprite", second);
    EXPECT_EQ(textures.getTexture("atlas"), first);
    EXPECT_EQ(textures.getTexture("Atlas"), nullptr);
    textures.releaseAll();
    EXPECT_EQ(first->released, 1);
    EXPECT_EQ(second->released, 1);
    EXPECT_EQ(textures.getTexture("atlas"), nullptr);
    EXPECT_EQ(textures.getTexture("sprite"), nullptr);
}
