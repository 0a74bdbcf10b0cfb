/*
 * Shows the real video window over a recording media stack and follows the renderer through show,
 * hide and show again: the frame timer and the renderer's state must change together. It then
 * clicks on a laid-out video to check that widget pixels and scene coordinates agree, and finally
 * minimises the window to check the signal to the native layer.
 */
#include "app/recording_media_stack.h"
#include "conference/conference_renderer.h"
#include "conference/conference_service.h"
#include "conference/video_main_window.h"
#include "core/rect.h"
#include "render/scene/video_list_scene.h"
#include "render/transform.h"
#include "render/view/avatar_video_view.h"
#include "render/view/video_list_view.h"
#include "widget/native_layer.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using velorin::conference::conference_renderer;
using velorin::conference::conference_service;
using velorin::conference::VideoMainWindow;

TEST(VideoWindow, DrawsWhileShownAndAClickSelectsInWidgetPixels) {
    conference_service conference(std::make_shared<VLTest::recording_media_stack>(), "");
    const auto renderer = conference.get_renderer();
    VideoMainWindow window(&conference);
    window.resize(640, window.minimumHeight());
    window.show();
    // The screen is made during GL initialisation, so the window must be exposed before the
    // renderer is asked for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(renderer->has_screen()) << "the GL initialisation makes the screen";
    EXPECT_TRUE(window.frame_timer()->isActive());
    EXPECT_EQ(window.frame_timer()->interval(), 40);
    EXPECT_EQ(renderer->get_state(), conference_renderer::running);

    window.hide();
    EXPECT_FALSE(window.frame_timer()->isActive());
    EXPECT_EQ(renderer->get_state(), conference_renderer::stopped);
    window.show();
    EXPECT_TRUE(window.frame_timer()->isActive());
    EXPECT_EQ(renderer->get_state(), conference_renderer::running);

    const auto scene = renderer->get_video_list_scene();
    ASSERT_NE(scene, nullptr);
    scene->addVideo("first", 320, 240);
    scene->addVideo("second", 320, 240);
    const auto list = scene->getVideoListView();
    // The first video added is the main one, so a click on the second makes a visible change.
    ASSERT_EQ(list->getMainUserId(), "first");
    VLRender::Transform placed;
    // Fills in where the list places the second video; its bounds under that matrix give the area
    // to click.
    list->layoutVideos(placed, scene->findVideo("second"));
    const VLCore::Rect area =
        scene->findVideo("second")->getBounds().transformed(placed.getMatrix());
    const QPoint inside(static_cast<int>(area.x() + area.width() / 2),
                        static_cast<int>(area.y() + area.height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, inside);
    EXPECT_EQ(list->getMainUserId(), "second");

    // Minimised, it draws for nobody: the host-command layer hears of it.
    QSignalSpy minimised(mardusk::velorin::widget::native_layer::instance(),
                         &mardusk::velorin::widget::native_layer::on_video_window_minimize);
    window.showMinimized();
    // The window system may report the minimised state later, so the signal is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return minimised.count() == 1; }));
    window.hide();
}

}  // namespace
