/*
 * Draws action badges into a test framebuffer and reads pixels back to see where their parts land.
 * Calling updateActionStatus() on a view adds a badge named by the participant's guid, holding a
 * tool picture and, if asked for and the registry knows the participant, a head picture. The tool
 * is blue, the head green and the background black, so a colour tells which part was drawn. The
 * head is decoded asynchronously, so tests that need it keep drawing until its source is ready.
 */
#include "cache/local_resource_cache.h"
#include "core/file_path.h"
#include "core/guid.h"
#include "core/hub/participant_registry.h"
#include "core/json_data.h"
#include "core/point.h"
#include "io/velorin_service.h"
#include "render/camera.h"
#include "render/color.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/texture_service.h"
#include "render/image_element.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/image_decoder.h"
#include "render/media/image_source.h"
#include "render/media/picture_budget.h"
#include "render/model_layer.h"
#include "render/render_parameters.h"
#include "render/view/action_head_view.h"
#include "render/view/action_status_view.h"
#include "render/view/action_type_view.h"
#include "support/engine_fixture.h"
#include "support/eventually.h"
#include "support/gl_test_context.h"
#include "support/image_writer.h"

#include <gtest/gtest.h>

using namespace VLRender;
using View::ActionStatusView;

namespace {

// Large enough to leave background around a badge with a head placed at (20, 15), which spans x 20
// to 148 and y 15 to 79.
constexpr int kStatusWidth = 200;
constexpr int kStatusHeight = 100;
constexpr int kStatusPngRgb = 2;  // PNG_COLOR_TYPE_RGB

void writePlainPng(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
    VLTest::PngPicture picture;
    picture.width = picture.height = 8;
    picture.colorType = kStatusPngRgb;
    // Rows are raw RGB without padding, three bytes per pixel, so the picture holds 8 * 8 * 3 =
    // 192 bytes.
    for (int i = 0; i < 8 * 8; ++i) picture.rows.insert(picture.rows.end(), {r, g, b});
    VLTest::writePng(path, picture);
}

// Badges on a view drawn into the test FBO; a blue "pen.png" stands in for the sprite sheet's,
// and a participant whose green head picture is cached.
class ActionBadgeGL : public VLTest::EngineFixture {
protected:
    // The order matters: service() dereferences the context's render service, so the context is
    // initialised before the first use of it. A failed ASSERT here also keeps the test body from
    // running.
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(m_gl.isValid());
        ASSERT_TRUE(m_context->init(Context::kOpenGLES2));
        service().init();
        service().setViewport(0, 0, kStatusWidth, kStatusHeight);
        m_camera.setViewport(kStatusWidth, kStatusHeight);
        // The camera and the parameters are handed over by address, so both have to live as long
        // as m_world is used. As fixture members declared before it they are destroyed after it.
        m_parameters.setCamera(&m_camera);
        m_world.setParameters(&m_parameters);
        m_view->setBounds(VLCore::Rect(0, 0, kStatusWidth, kStatusHeight));

        const std::string pen = m_dir.file("pen-source.png");
        writePlainPng(pen, 0, 0, 255);
        service().getTextureService()->addTexture("pen.png", loadImageFrame(pen));

        const std::string address = "http://127.0.0.1/heads/" + m_user.str() + ".png";
        // The picture is written under the very file name the cache derives from the address, so
        // the head is found on disk and no request has to be answered.
        m_headFile = VLCore::joinPath(VLIO::VelorinService::instance().getConfig("CacheDir"),
                                      VLCache::LocalResourceCache::avatarFileName(address));
        writePlainPng(m_headFile, 0, 255, 0);
        auto participant = std::make_shared<VLCore::Participant>();
        participant->fromJson(VLCore::JsonData(nlohmann::json{{"accountId", m_user.str()},
                                                              {"nickName", "Wang"},
                                                              {"headPic", address},
                                                              {"privilege", 0},
                                                              {"isOnline", 1},
                                                              {"sessionId", ""}}));
        VLCore::ParticipantRegistry::instance().addParticipant(participant);
    }
    // The registry is shared by the whole process, so a participant left in it would still be
    // known to later tests.
    void TearDown() override {
        VLCore::ParticipantRegistry::instance().removeParticipant(m_user.str());
    }

    // The cast gives null for any other kind of render service, so this may only be called once
    // the context was initialised for OpenGL ES 2.
    GL::GLRenderService& service() {
        return *std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService());
    }
    // The first frame makes the GL buffers, the second draws.
    void draw() {
        for (int i = 0; i < 2; ++i) {
            // Work queued for the drawing thread runs before each frame, and the clear to opaque
            // black makes untouched pixels compare as 0, 0, 0.
            service().runPendingMissions();
            service().clear(Color(0, 0, 0, 255));
            m_view->render(m_world);
        }
    }
    // Draws until the badge's head picture came off the drawing thread; false when it never does.
    bool drawUntilHeadCame(const ActionStatusView& badge) {
        const auto source = badge.getHeadView()->getSource();
        // Each poll draws a frame before it looks at the state, so queued work and rendering go on
        // while the test waits.
        const bool came = VLTest::eventually([&] {
            draw();
            return source->getState() == Media::BaseSource::kReady;
        });
        // The source may have turned ready after the last polled frame passed the head, so one
        // more draw puts the picture into the framebuffer before pixels are read.
        draw();
        return came;
    }
    void expectColour(int x, int y, int r, int g, int b, const char* what) {
        const auto p = m_gl.pixel(x, y);
        // A tolerance of 3 per channel absorbs small rounding differences from scaling and
        // blending.
        EXPECT_NEAR(p[0], r, 3) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[1], g, 3) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[2], b, 3) << what << " at " << x << "," << y;
    }

    VLTest::GLTestContext m_gl{true, kStatusWidth, kStatusHeight};
    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    Camera m_camera;
    RenderParameters m_parameters;
    Transform m_world;
    std::shared_ptr<View::BaseView> m_view = std::make_shared<View::BaseView>(m_context);
    // A fresh guid per test also gives a fresh head address, and with it a cache file name of its
    // own.
    VLCore::Guid m_user = VLCore::newGuid();
    std::string m_headFile;
};

}  // namespace

TEST_F(ActionBadgeGL, PenBadgeShowsToolAndHeadAboveThePoint) {
    m_view->updateActionStatus(1, 0, m_user, VLCore::Point(20, 50), true);
    const auto badge = std::dynamic_pointer_cast<ActionStatusView>(m_view->getNamedSubview(m_user));
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(badge->getTypeView(), nullptr);
    ASSERT_NE(badge->getHeadView(), nullptr);
    EXPECT_EQ(badge->getTypeView()->getBounds(), VLCore::Rect(0, 0, 64, 64));
    // Tool and head are 64-pixel squares side by side, the head starting where the tool ends.
    EXPECT_EQ(badge->getHeadView()->getBounds(), VLCore::Rect(64, 0, 64, 64));

    ASSERT_TRUE(drawUntilHeadCame(*badge));
    // The badge's origin is 35 above the point: (20, 15).
    expectColour(52, 47, 0, 0, 255, "the pen");
    // With the origin at (20, 15) the tool covers x 20 to 84 and the head x 84 to 148, both y 15
    // to 79. The points (52, 47) and (116, 47) are their centres, while y 10, x 170 and y 85 fall
    // just outside.
    expectColour(116, 47, 0, 255, 0, "the head");
    expectColour(52, 10, 0, 0, 0, "above the badge");
    expectColour(170, 47, 0, 0, 0, "right of the head");
    expectColour(52, 85, 0, 0, 0, "below the badge");
}

// The head is decoded off the drawing thread, no larger than a badge can be shown, and held under
// the context's picture budget: the badge shows its tool at once and its head once it came.
TEST_F(ActionBadgeGL, TheHeadIsDecodedOffTheDrawingThreadAtABadgesSizeUnderTheBudget) {
    constexpr int kLargeHead = 1200;
    VLTest::PngPicture large;
    large.width = large.height = kLargeHead;
    large.colorType = kStatusPngRgb;
    large.rows.resize(static_cast<size_t>(kLargeHead) * kLargeHead * 3);
    // resize() filled the rows with zeros, so setting every third byte from index 1 gives pure
    // green, the same colour as the small head this file replaces.
    for (size_t i = 1; i < large.rows.size(); i += 3) large.rows[i] = 255;
    VLTest::writePng(m_headFile, large);

    m_view->updateActionStatus(1, 0, m_user, VLCore::Point(20, 50), true);
    const auto badge = std::dynamic_pointer_cast<ActionStatusView>(m_view->getNamedSubview(m_user));
    ASSERT_NE(badge, nullptr);
    const auto head = badge->getHeadView();
    // A single render instead of draw(), so no pending missions run before the state is checked.
    // This one pass is enough to start the decoding, and the head's layer has to stay empty until
    // it ends.
    m_view->render(m_world);
    EXPECT_EQ(head->getSource()->getState(), Media::BaseSource::kDecoding);
    EXPECT_EQ(head->getModelLayer()->elementCount(), 0u) << "no head before it came";

    ASSERT_TRUE(drawUntilHeadCame(*badge));
    expectColour(52, 47, 0, 0, 255, "the pen");
    expectColour(116, 47, 0, 255, 0, "the head");
    const auto frame = head->getSource()->getFrame();
    EXPECT_LE(frame->getWidth(), View::ActionHeadView::kHeadPictureSide);
    EXPECT_LE(frame->getHeight(), View::ActionHeadView::kHeadPictureSide);
    // Equality means the head is all this context's budget holds: the pen texture, added straight
    // to the texture service, does not count towards it.
    EXPECT_EQ(m_context->getPictureBudget().heldBytes(), head->getSource()->getPictureBytes());
}

TEST_F(ActionBadgeGL, BadgesWithoutHeadOrKind) {
    m_view->updateActionStatus(6, 0, m_user, VLCore::Point(20, 50), false);
    const auto eraser =
        std::dynamic_pointer_cast<ActionStatusView>(m_view->getNamedSubview(m_user));
    ASSERT_NE(eraser, nullptr);
    EXPECT_EQ(eraser->getKind(), 6);
    EXPECT_EQ(eraser->getHeadView(), nullptr) << "the local eraser: the tool only";
    EXPECT_EQ(eraser->getTypeView()->getImage()->getBounds(), VLCore::Rect(0, 0, 64, 64));

    const auto other = VLCore::newGuid();
    // The head is asked for here, but this guid was never registered, so the badge comes without
    // one.
    m_view->updateActionStatus(1, 0, other, VLCore::Point(20, 50), true);
    const auto unknown =
        std::dynamic_pointer_cast<ActionStatusView>(m_view->getNamedSubview(other));
    EXPECT_EQ(unknown->getHeadView(), nullptr) << "nobody the registry knows";

    // Kind 3 has no badge picture. The result is still a view, not null, but with empty bounds and
    // no subviews, even though a head was requested for a known participant.
    const auto empty = m_view->makeActionStatusView(3, m_user, true);
    EXPECT_EQ(empty->getBounds(), VLCore::Rect());
    EXPECT_TRUE(empty->getSubviews().empty());

    const auto broken =
        std::make_shared<View::ActionHeadView>(m_context, m_dir.file("pen-source.png.missing"));
    // The failure is also reported asynchronously, so the view is rendered repeatedly until its
    // source gives up on the file.
    EXPECT_TRUE(VLTest::eventually([&] {
        broken->render(m_world);
        return broken->getSource()->getState() == Media::BaseSource::kFailed;
    }));
    EXPECT_EQ(broken->getModelLayer()->elementCount(), 0u) << "an undecodable file: empty";
}
