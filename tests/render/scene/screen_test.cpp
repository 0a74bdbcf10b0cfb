#include "core/datamodel/page.h"
#include "io/velorin_service.h"
#include "render/context.h"
#include "render/scene/assistant_screen.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/single_page_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace VLRender;

namespace {

// A screen that draws whatever the frame-skip rule lets through.
class RuleScreen : public BaseScreen {
public:
    RuleScreen() : BaseScreen(0, "RULE") {}
    bool render() override { return admitFrame(); }
    bool release() override { return true; }
};

}  // namespace

class Screens : public VLTest::EngineFixture {
protected:
    void TearDown() override { VLIO::VelorinService::instance().setConfig("LocalInputChain", ""); }

    void registerLocalChain(const std::string& json) {
        const std::string path = m_dir.file("localInputChain.json");
        VLTest::writeFile(path, json);
        VLIO::VelorinService::instance().setConfig("LocalInputChain", path.c_str());
    }
};

TEST_F(Screens, StartWithTheirNameModeAndAnOpaqueBlackClearColour) {
    MainScreen screen(1, "PRIMARY");
    EXPECT_EQ(screen.getName(), "PRIMARY");
    EXPECT_EQ(screen.getMode(), 1);
    EXPECT_EQ(screen.getWidth(), 0);
    EXPECT_EQ(screen.getContext(), nullptr);
    EXPECT_FALSE(screen.isPageLoaded());
    EXPECT_FALSE(screen.isMirrored());
    EXPECT_FALSE(screen.isZoomMode());
    const Color& clear = screen.getClearColor();
    EXPECT_EQ(std::vector<float>(clear.data(), clear.data() + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_TRUE(screen.needsRender());
    EXPECT_FALSE(screen.render()) << "nothing to draw without a render service";

    const float white[4] = {1, 1, 1, 0};
    screen.setClearColor(white);
    EXPECT_EQ(std::vector<float>(clear.data(), clear.data() + 4), (std::vector<float>{1, 1, 1, 0}));
    screen.setMirrored(true);
    EXPECT_TRUE(screen.isMirrored());
}

TEST_F(Screens, LocalInputChainComesFromItsConfiguration) {
    EXPECT_EQ(MainScreen(0, "PRIMARY").getLocalInputChain().first(), nullptr) << "not registered";

    registerLocalChain(
        R"([{"filterName":"logFilter","FilterContent":{"name":"in","output":"input"}}])");
    MainScreen configured(0, "PRIMARY");
    ASSERT_NE(configured.getLocalInputChain().first(), nullptr);
    EXPECT_EQ(configured.getLocalInputChain().first()->getName(), "in");

    registerLocalChain(R"([{"FilterContent":{"name":"in"}}])");
    MainScreen broken(0, "PRIMARY");
    EXPECT_EQ(broken.getLocalInputChain().first(), nullptr);
    EXPECT_TRUE(logged("local input chain not built: [json.exception.type_error.302]"));
}

TEST_F(Screens, AfterEachRenderRequestAFrameAndFiveRepeatsAreDrawn) {
    RuleScreen screen;
    const auto context = std::make_shared<Context>();
    screen.setContext(context);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(screen.render()) << "no request yet: nothing to compare with";

    context->requestRender(1);
    for (int frame = 0; frame < 1 + BaseScreen::kRepeatedFrames; ++frame) {
        EXPECT_TRUE(screen.needsRender()) << frame;
        EXPECT_TRUE(screen.render()) << frame;
    }
    EXPECT_FALSE(screen.needsRender());
    EXPECT_FALSE(screen.render());
    EXPECT_FALSE(screen.render());

    context->requestRender(1);
    EXPECT_TRUE(screen.needsRender());
    for (int frame = 0; frame < 1 + BaseScreen::kRepeatedFrames; ++frame)
        EXPECT_TRUE(screen.render()) << "the repeat count starts again: " << frame;
    EXPECT_FALSE(screen.render());

    screen.resetFrameSkip();
    EXPECT_TRUE(screen.needsRender());
    EXPECT_TRUE(screen.render());
}

TEST_F(Screens, MainScreenResizeStartsTheRuleAfreshAndAPageLetsInputThrough) {
    MainScreen screen(0, "PRIMARY");
    EXPECT_TRUE(screen.resize(640, 480));
    EXPECT_EQ(screen.getWidth(), 640);
    EXPECT_EQ(screen.getHeight(), 480);
    EXPECT_TRUE(screen.needsRender());
    EXPECT_FALSE(screen.setPage(nullptr)) << "no page to show";
    EXPECT_TRUE(screen.isPageLoaded()) << "loaded whatever the answer";
    screen.enterZoomMode();
    EXPECT_TRUE(screen.isZoomMode());
    screen.exitZoomMode();
    EXPECT_FALSE(screen.isZoomMode());
    EXPECT_TRUE(screen.release());
}

TEST_F(Screens, AssistantScreenStoresItsSize) {
    AssistantScreen screen(2, "ZOOM");
    EXPECT_TRUE(screen.resize(300, 200));
    EXPECT_EQ(screen.getWidth(), 300);
    EXPECT_EQ(screen.getHeight(), 200);
    EXPECT_TRUE(screen.needsRender());
    EXPECT_FALSE(screen.render());
    EXPECT_TRUE(screen.release());
}

// The executor thread looks views up through the page scene while the GUI thread releases the
// screen and shows a page again.
TEST_F(Screens, ConcurrencyThePageSceneIsReadWhileTheScreenIsReleased) {
    MainScreen screen(0, "PRIMARY");
    const auto page = VLTest::numberedPage(1, 1);
    std::atomic<bool> done{false};
    std::thread executor([&] {
        while (!done) {
            if (const auto scene = screen.getPageScene()) scene->getPageView();
            screen.findViewById(page->getId());
        }
    });
    for (int frame = 0; frame < 300; ++frame) {
        EXPECT_TRUE(screen.setPage(page));
        ASSERT_TRUE(screen.getPageScene());
        EXPECT_TRUE(screen.release());
    }
    done = true;
    executor.join();
    EXPECT_FALSE(screen.getPageScene());
    EXPECT_FALSE(screen.findViewById(page->getId()));
}
