/*
 * Drives the render facade through creating screens, rendering, input and release. The tests
 * observe the results through the channel board and small probes: a command and a mission that set
 * a flag, and a filter that records timestamps. The facade acts on process-wide objects, so what
 * one call sets up is seen by the next.
 */
#include "core/command/base_command.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/pipeline/base_filter.h"
#include "core/pipeline/touch_input_data.h"
#include "io/velorin_menu_interface.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "mission/base_mission.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/scene/assistant_screen.h"
#include "render/scene/main_screen.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using VLIO::VelorinRenderInterface;

namespace {

// Sets a flag owned by the test when executed. Only a reference is kept, so the flag must outlive
// the command.
class FlagCommand : public VLCore::Command::BaseCommand {
public:
    explicit FlagCommand(bool& ran) : m_ran(ran) {}
    void execute() override { m_ran = true; }

private:
    bool& m_ran;
};

class FlagMission : public velorin::mission::base_mission {
public:
    explicit FlagMission(bool& ran) : m_ran(ran) {}
    void execute() override { m_ran = true; }

private:
    bool& m_ran;
};

// Ends a chain as a probe: it takes touch input, declares no output and keeps the timestamps in
// arrival order.
class TimeRecorder : public VLCore::BaseFilter {
public:
    bool process(VLCore::BaseData* data) override {
        m_times.push_back(static_cast<VLCore::TouchInputData*>(data)->getTimestamp());
        return true;
    }
    int inputType() const override { return VLCore::kDataTouchInput; }
    int outputType() const override { return VLCore::kDataNone; }

    std::vector<int64_t> m_times;
};

bool sendInput(const char* screen, int time) {
    return VelorinRenderInterface::handleInput(screen, VLCore::kSourceLeftMouse,
                                               VLCore::kTouchBegin, 0, 0.5f, 0.5f, 0.5f, time, 0);
}

}  // namespace

class RenderFacade : public VLTest::EngineFixture {
protected:
    // The renderer belongs to the process-wide service and would otherwise still be there when the
    // next test starts.
    void TearDown() override { VLIO::VelorinService::instance().releaseRenderer(); }
};

TEST_F(RenderFacade, RenderOfAnUnknownScreenStillRunsCommandsAndMissions) {
    VelorinRenderInterface::createRenderer(1);
    bool commandRan = false;
    bool missionRan = false;
    VLCore::getChannelBoard()->postUICommand(std::make_shared<FlagCommand>(commandRan));
    const auto service = std::dynamic_pointer_cast<VLRender::GL::GLRenderService>(
        VLIO::VelorinService::instance().getRenderContext()->getRenderService());
    service->getMissionQueue().post(std::make_shared<FlagMission>(missionRan));

    EXPECT_FALSE(VelorinRenderInterface::render("NOWHERE"));
    EXPECT_TRUE(commandRan);
    EXPECT_TRUE(missionRan);
    EXPECT_FALSE(VelorinRenderInterface::needsRefresh("NOWHERE"));
}

TEST_F(RenderFacade, ScreensOfEachType) {
    EXPECT_TRUE(VelorinRenderInterface::createScreen(1, "PRIMARY", 640, 480));
    const auto board = VLCore::getChannelBoard();
    ASSERT_NE(board->getMainScreen(), nullptr);
    EXPECT_EQ(board->getMainScreen()->getMode(), 1);
    EXPECT_TRUE(VelorinRenderInterface::createScreen(2, "ZOOM", 320, 240));
    ASSERT_NE(board->getAssistantScreen(), nullptr);
    EXPECT_EQ(board->getAssistantScreen()->getMode(), 2);
    // Type 1 became the main screen and type 2 the assistant screen; 3 is refused and must leave
    // nothing registered under its name.
    EXPECT_FALSE(VelorinRenderInterface::createScreen(3, "OTHER", 640, 480));
    EXPECT_EQ(board->findScreen("OTHER"), nullptr);

    EXPECT_TRUE(VelorinRenderInterface::needsRefresh("PRIMARY"));
    VelorinRenderInterface::clearScreens();
    // It was already true before the clear, so this shows that clearing does not cancel a pending
    // refresh.
    EXPECT_TRUE(VelorinRenderInterface::needsRefresh("PRIMARY"));
    VelorinRenderInterface::setMirrored(true);
    EXPECT_TRUE(board->getMainScreen()->isMirrored());
    VelorinRenderInterface::resize("PRIMARY", 800, 600);
    EXPECT_EQ(board->getMainScreen()->getWidth(), 800);
}

TEST_F(RenderFacade, ReleasingTheScreenTurnsWidgetHandlesBackOn) {
    ASSERT_TRUE(VelorinRenderInterface::createScreen(0, "PRIMARY", 640, 480));
    VLIO::VelorinMenuInterface::sendUICommand(2, "");
    // The command sent above takes effect during this render. The handle switch sits on the board,
    // not on the screen, so it would stay off after the screen is gone unless the release turned
    // it back on.
    VelorinRenderInterface::render("PRIMARY");
    const auto board = VLCore::getChannelBoard();
    ASSERT_FALSE(board->areWidgetHandlesEnabled()) << "the zoom view switched them off";
    VelorinRenderInterface::releaseScreen("PRIMARY");
    EXPECT_EQ(board->getMainScreen(), nullptr);
    EXPECT_TRUE(board->areWidgetHandlesEnabled());
}

TEST_F(RenderFacade, InputWaitsForThePageAndTimeZeroIsNow) {
    ASSERT_TRUE(VelorinRenderInterface::createScreen(0, "PRIMARY", 640, 480));
    const auto recorder = std::make_shared<TimeRecorder>();
    VLCore::getChannelBoard()->getMainScreen()->getLocalInputChain().append(recorder);
    // Without a page, input reports true but doesn't reach the recorder, so true does not mean
    // delivered. Once a page is set, an unknown screen gives false.
    EXPECT_TRUE(sendInput("PRIMARY", 0));
    EXPECT_TRUE(sendInput("NOWHERE", 0)) << "dropped before the page, whatever the screen";
    EXPECT_TRUE(recorder->m_times.empty());

    VLCore::DataHub::instance()->createTopic("room");
    VLCore::DataHub::instance()->getTopic()->setPage(VLTest::numberedPage(1, 1));
    EXPECT_FALSE(sendInput("NOWHERE", 0));
    EXPECT_TRUE(sendInput("PRIMARY", 0));
    EXPECT_TRUE(sendInput("PRIMARY", 42));
    ASSERT_EQ(recorder->m_times.size(), 2u);
    // The bound is a date in 2020 in milliseconds; a present-day clock value in seconds, about 1.7
    // billion, would fall far below it. A non-zero time such as 42 passes through unchanged.
    EXPECT_GT(recorder->m_times[0], 1600000000000) << "milliseconds since 1970";
    EXPECT_EQ(recorder->m_times[1], 42);
}
