/*
 * Renders models, media frames, strokes and views into a test surface through a real GL context
 * and judges them by the pixels, texture ids and buffer sizes read back. Every test calls start()
 * with a dialect before it asks for programs or draws, then hands the shared context and world
 * transform to what it renders. A model's first draw only makes its buffers, so pictures are
 * checked after a later one. GL names whose owners die on another thread live on until the service
 * runs its pending missions on the GL thread.
 */
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "core/point.h"
#include "core/rect.h"
#include "render/camera.h"
#include "render/color.h"
#include "render/context.h"
#include "render/gl/gl_program.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/gl_stroke_element.h"
#include "render/gl/model/bordered_rectangle_model.h"
#include "render/gl/model/colored_triangle_model.h"
#include "render/gl/model/textured_rectangle_model.h"
#include "render/gl/program_service.h"
#include "render/media/frame_data.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/gl_yuv_frame.h"
#include "render/model_layer.h"
#include "render/render_parameters.h"
#include "render/scene/main_screen.h"
#include "render/view/base_view.h"
#include "render/visual_element.h"
#include "support/engine_fixture.h"
#include "support/gl_render_fixture.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <thread>
#include <vector>

using namespace VLRender;
using namespace VLRender::GL::Model;
using VLRender::GL::GLRenderService;
using VLRender::GL::ProgramService;
using VLRender::Media::FrameData;

namespace {

// The rebuild test compares the number of live programs with this array's size, so the list must
// name every program that ProgramService::init() builds.
const int kAllPrograms[] = {1, 2, 3, 4, 5, 6};

class GLRenderTest : public VLTest::GLRenderFixture {
protected:
    // Chooses only between OpenGL ES and desktop GL; the dialect within that is picked by each
    // test through start().
    explicit GLRenderTest(bool openGLES = true) : GLRenderFixture(openGLES) {}

    ProgramService& programs() { return *service().getProgramService(); }

    // The first draw creates the buffers; the second one draws.
    void drawTwice(const std::shared_ptr<BaseDrawingModel>& model) {
        // The context has to be set before the first draw, because that draw already creates GL
        // buffers.
        model->setContext(m_context);
        model->draw(m_world);
        model->draw(m_world);
    }

    // glIsBuffer is true only for a name that has been bound at least once and not deleted since,
    // and it needs the GL context to be current on the calling thread.
    bool isBuffer(GLuint name) { return m_gl.context().functions()->glIsBuffer(name) == GL_TRUE; }

    // `kind` must agree with the luminance format set below, since it tells the model how to read
    // the frame's texture.
    std::shared_ptr<TexturedRectangleModel> greyRectangle(int kind) {
        auto frame = std::make_shared<Media::GLRGBAFrame>();
        frame->setSize(2, 2, Media::Frame::kLuminance);
        // Luminance takes one byte a pixel, so 2 x 2 pixels are 4 bytes. setSize() comes first
        // because it decides how much there is to fill.
        std::fill(frame->getPixels(), frame->getPixels() + 4, static_cast<char>(100));
        auto model = std::make_shared<TexturedRectangleModel>();
        model->setFrameKind(kind);
        model->setFrame(frame);
        model->setRect(VLCore::Rect(0, 0, 40, 40));
        return model;
    }
};

class DesktopGLRenderTest : public GLRenderTest {
protected:
    // Passing false asks for a desktop context, so that the helpers above run unchanged against
    // the desktop dialect.
    DesktopGLRenderTest() : GLRenderTest(false) {}
};

}  // namespace

TEST_F(GLRenderTest, AllProgramsBuildInBothOpenGLESDialects) {
    ASSERT_TRUE(m_gl.isOpenGLES());
    for (int glType : {Context::kOpenGLES2, Context::kOpenGLES3}) {
        start(glType);
        for (int id : kAllPrograms)
            EXPECT_NE(programs().getProgram(id), nullptr) << glType << ":" << id;
        // Releasing must empty the program table. The null lookups below show that the next
        // round's programs are built anew, not left over from this dialect.
        m_context->releaseResources();
        for (int id : kAllPrograms) EXPECT_EQ(programs().getProgram(id), nullptr);
    }
}

// A GL widget initialised again builds its programs again: the first set is deleted, neither
// kept in place of the new one nor left behind in the context.
TEST_F(GLRenderTest, ProgramsBuiltAgainReplaceAndDeleteTheFirstSet) {
    start(Context::kOpenGLES2);
    std::vector<std::shared_ptr<GL::GLProgram>> first;
    // These references keep the old program objects alive through the second init(). Their ids can
    // then still be read, and no new program can reuse an old one's address, which would spoil the
    // pointer comparison below.
    for (int id : kAllPrograms) first.push_back(programs().getProgram(id));
    programs().init(Context::kOpenGLES2);
    auto* gl = m_gl.context().functions();
    int live = 0;
    // GL has no call that lists programs, so names are probed one by one. Shaders share the same
    // name space, but glIsProgram answers false for them. With six ids the count must be 6; a
    // first set left behind would make it 12.
    for (GLuint name = 1; name < 256; ++name) live += gl->glIsProgram(name) == GL_TRUE ? 1 : 0;
    EXPECT_EQ(live, static_cast<int>(std::size(kAllPrograms)));
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_NE(programs().getProgram(kAllPrograms[i]), nullptr);
        EXPECT_NE(programs().getProgram(kAllPrograms[i]), first[i]) << kAllPrograms[i];
        // The old object is still referenced here, so an id of 0 shows that its GL program was
        // given up by the second init() and not by a destructor.
        EXPECT_EQ(first[i]->getProgramId(), 0u) << kAllPrograms[i];
    }
    m_context->releaseResources();
}

TEST_F(GLRenderTest, OpenGLES3ProgramsBindAttributesToFixedLocations) {
    start(Context::kOpenGLES3);
    for (int id : kAllPrograms) {
        auto program = programs().getProgram(id);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->attributeLocation("vPosition"), 0) << id;
        // The second attribute depends on the program: vColor for the ink strip, vTexturePosition
        // for the others, and the coloured triangle is checked for its position alone. A program
        // with other attributes needs its own branch.
        if (id == ProgramService::kInkStrip)
            EXPECT_EQ(program->attributeLocation("vColor"), 1);
        else if (id != ProgramService::kColoredTriangle)
            EXPECT_EQ(program->attributeLocation("vTexturePosition"), 1) << id;
    }
}

TEST_F(DesktopGLRenderTest, AllProgramsBuildInTheDesktopDialect) {
    ASSERT_FALSE(m_gl.isOpenGLES());
    start(Context::kDesktopGL);
    for (int id : kAllPrograms) EXPECT_NE(programs().getProgram(id), nullptr) << id;
    // Building proves only that the shaders compile and link; this drawing shows that the desktop
    // dialect also gives the right colour.
    drawTwice(greyRectangle(TexturedRectangleModel::kLuminanceFrame));
    expectPixel(20, 20, 100, 100, 100);
}

TEST_F(GLRenderTest, LuminanceFramesShowTheSameGreyInBothOpenGLESDialects) {
    for (int glType : {Context::kOpenGLES2, Context::kOpenGLES3}) {
        start(glType);
        drawTwice(greyRectangle(TexturedRectangleModel::kLuminanceFrame));
        // The single byte 100 must come back in red, green and blue alike, in either dialect. The
        // second point lies right of the 40 px wide rectangle and stays black.
        expectPixel(20, 20, 100, 100, 100);
        expectPixel(60, 20, 0, 0, 0);
    }
}

TEST_F(GLRenderTest, BorderedRectangleShowsItsBorderAndInside) {
    start(Context::kOpenGLES2);
    auto model = std::make_shared<BorderedRectangleModel>();
    model->setRect(VLCore::Rect(50, 25, 100, 50));
    model->setBorderColor(1, 0, 0, 1);
    model->setRectColor(0, 1, 0, 1);
    model->setContext(m_context);
    // The count is compared with its value before the draw, so earlier requests do not matter. The
    // first draw shows nothing yet and must ask for exactly one more frame, the one that will.
    const uint64_t requests = m_context->getRenderRequestCount();
    model->draw(m_world);
    EXPECT_EQ(m_context->getRenderRequestCount(), requests + 1);
    expectPixel(100, 50, 0, 0, 0);  // the first draw only makes the buffers
    model->draw(m_world);
    expectPixel(100, 50, 0, 255, 0);
    expectPixel(51, 50, 255, 0, 0);   // line width 3 of 100 px: the border ends at 0.03
    expectPixel(100, 26, 255, 0, 0);  // of 50 px: at 0.06
    // The rectangle ends at x 150 and y 75, so the far borders begin at 147 and 72 and this pixel
    // lies in both. The next one is 5 px in from the near edges, past the 3 px border.
    expectPixel(148, 72, 255, 0, 0);
    expectPixel(55, 30, 0, 255, 0);
    expectPixel(40, 50, 0, 0, 0);
}

TEST_F(GLRenderTest, TexturedRectangleShowsTheFrameTopRowFirst) {
    start(Context::kOpenGLES2);
    auto frame = std::make_shared<Media::GLRGBAFrame>();
    // 2 x 2 RGB, tightly packed: 12 bytes read as two rows of 6.
    frame->setSize(2, 2, Media::Frame::kRGB);
    // Red and green make the first row, blue and white the second. GL's default unpack alignment
    // of 4 would pad each row of 6 bytes to 8, so the second row would be read from byte 8 instead
    // of 6 and run past the end of the 12.
    const unsigned char rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::copy(rgb, rgb + 12, reinterpret_cast<unsigned char*>(frame->getPixels()));
    auto model = std::make_shared<TexturedRectangleModel>();
    model->setFrame(frame);
    model->setRect(VLCore::Rect(100, 0, 100, 100));
    drawTwice(model);
    // The points are the centres of the four texels: x 125 is a quarter of the way across
    // 100..200. Even linear filtering mixes in little of the neighbours there, and the 12 leaves
    // room for it.
    expectPixel(125, 25, 255, 0, 0, 12);
    expectPixel(175, 25, 0, 255, 0, 12);
    expectPixel(125, 75, 0, 0, 255, 12);
    expectPixel(175, 75, 255, 255, 255, 12);
    expectPixel(50, 50, 0, 0, 0);
    EXPECT_EQ(frame->getPixels(), nullptr);  // freed after the upload
}

TEST_F(GLRenderTest, RGBAFrameDataIsUploadedOnceUntilNewDataArrives) {
    start(Context::kOpenGLES3);
    std::vector<unsigned char> rgba(4 * 4 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 10;
        rgba[i + 1] = 200;
        rgba[i + 2] = 30;
        rgba[i + 3] = 255;
    }
    FrameData data;
    data.width = data.height = 4;
    data.format = FrameData::kRGBA;
    // FrameData merely points at the bytes, so the vector has to outlive the call that takes them.
    data.rgbaData = rgba.data();
    auto frame = std::make_shared<Media::GLRGBAFrame>();
    frame->setSize(4, 4, Media::Frame::kRGBA);
    frame->setFrameData(data);
    auto model = std::make_shared<TexturedRectangleModel>();
    model->setFrame(frame);
    model->setRect(VLCore::Rect(0, 0, 50, 50));
    drawTwice(model);
    expectPixel(25, 25, 10, 200, 30);
    EXPECT_TRUE(frame->isUploaded());
    // prepare() is expected to answer true without new data as well, so its result does not tell
    // whether an upload took place.
    EXPECT_TRUE(frame->prepare());  // nothing left to upload
    // The release is only queued here; running the missions on this thread deletes the texture.
    // The test's own reference keeps the frame alive, so that its id can be seen to drop to 0.
    service().postFrameRelease(frame);
    service().runPendingMissions();
    EXPECT_EQ(frame->getTextureId(), 0u);
}

using GLFrameConcurrency = GLRenderTest;

// A video source feeds pictures of changing sizes on its own thread while the GL thread uploads
// them: the upload frees or replaces nothing the copy is writing, and reads nothing being freed.
TEST_F(GLFrameConcurrency, AProducerCopiesPicturesWhileTheGLThreadUploadsThem) {
    start(Context::kOpenGLES2);
    auto rgba = std::make_shared<Media::GLRGBAFrame>();
    auto yuv = std::make_shared<Media::GLYUVFrame>();
    // Large enough for the biggest picture, 16 x 16 x 4 = 1024 bytes, and so for each plane too.
    // The producer only reads it, and it outlives the thread.
    std::vector<unsigned char> pixels(16 * 16 * 4, 90);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < 2000; ++i) {
            FrameData data;
            // Sizes alternate between 8 and 16, so each picture differs in size from the one
            // before it and the frames' storage keeps changing under the uploads.
            data.width = data.height = i % 2 ? 16 : 8;
            data.format = FrameData::kRGBA;
            data.rgbaData = pixels.data();
            rgba->setFrameData(data);
            data.format = FrameData::kI420;
            data.yPlane = data.uPlane = data.vPlane = pixels.data();
            yuv->setFrameData(data);
        }
        done = true;
    });
    // The producer sets the length of the test. No pixels are compared and prepare()'s answer is
    // ignored, as there may be no picture yet; a thread or address sanitizer makes the run tell
    // the most.
    while (!done) {
        rgba->prepare();
        yuv->prepare();
    }
    producer.join();
    // Released on the GL thread and after the join, when no copy can still be running.
    rgba->release();
    yuv->release();
}

TEST_F(GLRenderTest, YUVFramesConvertWithFullRangeBT601) {
    // Full range means that luma is used as it is, without an offset of 16. For {76, 84, 255}, red
    // is 76 + 1.402 * (255 - 128) = 254, while blue is 76 + 1.772 * (84 - 128) = -2, which is
    // clamped to 0. For {150, 44, 21}, blue is 150 + 1.772 * (44 - 128) = 1.
    const struct {
        int y, u, v, r, g, b;
    } cases[] = {
        {255, 128, 128, 255, 255, 255},
        {0, 128, 128, 0, 0, 0},
        {76, 84, 255, 254, 0, 0},
        {150, 44, 21, 0, 255, 1},
    };
    for (int glType : {Context::kOpenGLES2, Context::kOpenGLES3}) {
        start(glType);
        for (const auto& c : cases) {
            // A 4 x 4 picture has 16 luma bytes, and its chroma planes are halved both ways to 2 x
            // 2 = 4 bytes each. Every plane is flat, so texture filtering cannot change the
            // result.
            std::vector<unsigned char> y(16, static_cast<unsigned char>(c.y));
            std::vector<unsigned char> u(4, static_cast<unsigned char>(c.u));
            std::vector<unsigned char> v(4, static_cast<unsigned char>(c.v));
            FrameData data;
            data.width = data.height = 4;
            data.yPlane = y.data();
            data.uPlane = u.data();
            data.vPlane = v.data();
            auto frame = std::make_shared<Media::GLYUVFrame>();
            frame->setFrameData(data);
            auto model = std::make_shared<TexturedRectangleModel>();
            model->setFrameKind(TexturedRectangleModel::kI420Frame);
            model->setFrame(frame);
            model->setRect(VLCore::Rect(0, 0, 40, 40));
            drawTwice(model);
            expectPixel(20, 20, c.r, c.g, c.b, 4);
            frame->release();
        }
    }
}

TEST_F(GLRenderTest, ColoredTriangleModelNeedsThreeVertices) {
    start(Context::kOpenGLES2);
    auto model = std::make_shared<ColoredTriangleModel>();
    model->setColor(Color(255, 255, 0, 255));
    model->addVertex(10, 10);
    model->addVertex(10, 90);
    drawTwice(model);
    // This point lies inside the triangle that the third vertex will complete, so it shows that
    // two vertices draw nothing.
    expectPixel(12, 50, 0, 0, 0);
    model->addVertex(90, 10);
    // The buffers were made for the old vertex list. The update is queued and carried out by the
    // missions, after which a single draw is enough.
    model->requestUpdate(0);
    service().runPendingMissions();
    model->draw(m_world);
    expectPixel(20, 30, 255, 255, 0);
}

TEST_F(GLRenderTest, DrawnStrokeLandsWhereItsSamplesAreInItsColour) {
    start(Context::kOpenGLES2);
    auto view = std::make_shared<View::BaseView>(m_context);
    auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
    VLCore::DataModel::PenStyle style;
    style.setStrokeThickness(10);
    // Alpha comes first in the colour text: ff is opaque, then red 00, green 00 and blue ff. The
    // pixels below are therefore blue.
    style.setStrokeColor("#ff0000ff");
    stroke->setPenStyle(style);
    auto element = view->getModelLayer()->createElement(4, m_context);
    element->bindModel(stroke);
    view->getModelLayer()->addElement(element);
    for (int i = 0; i <= 16; ++i) {
        // The flag ends the stroke with its last sample, at x 180.
        stroke->addPoint(VLCore::Point(20.0f + 10.0f * i, 50.0f, 0.5f), i == 16);
        view->render(m_world);  // one frame per sample, as while drawing
    }
    // The growing frames were drawn over one another; clearing leaves only the finished stroke's
    // picture to be checked.
    service().clear(Color(0, 0, 0, 255));
    view->render(m_world);
    expectPixel(100, 50, 0, 0, 255);
    // At pressure 0.5 the band is as wide as the pen, so thickness 10 covers y 45 to 55: 46 is
    // inked and 40 is not. The stroke starts at x 20, and a round end of radius 5 stays clear of x
    // 10.
    expectPixel(100, 46, 0, 0, 255);
    expectPixel(100, 40, 0, 0, 0);
    expectPixel(10, 50, 0, 0, 0);
}

TEST_F(GLRenderTest, StrokeGrownFrameByFrameDrawsLikeTheSameStrokeDrawnWhole) {
    start(Context::kOpenGLES2);
    // Five rows of 60 samples: the band's vertices outgrow the model's first GL storage twice,
    // so the growing stroke's frames upload their new tails into storage that grew meanwhile.
    constexpr int kSamples = 300;
    // The rows run from x 10 to 187, at y 10, 26, 42, 58 and 74. It is all one stroke, so slanting
    // lines also join the end of each row to the start of the next.
    auto sample = [](int i) {
        return VLCore::Point(10.0f + 3.0f * static_cast<float>(i % 60),
                             10.0f + 16.0f * static_cast<float>(i / 60), 0.5f);
    };
    // Each call builds its own stroke and view, so the two runs share no vertices or GL storage.
    auto draw = [&](bool frameBySample) {
        auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
        VLCore::DataModel::PenStyle style;
        style.setStrokeThickness(4);
        style.setStrokeColor("#ff0000ff");
        stroke->setPenStyle(style);
        auto view = std::make_shared<View::BaseView>(m_context);
        auto element = view->getModelLayer()->createElement(4, m_context);
        element->bindModel(stroke);
        view->getModelLayer()->addElement(element);
        for (int i = 0; i < kSamples; ++i) {
            stroke->addPoint(sample(i), i + 1 == kSamples);
            if (frameBySample) view->render(m_world);
        }
        // This frame lets the buffers catch up with the last samples; the one after the clear is
        // the picture that is returned.
        view->render(m_world);
        service().clear(Color(0, 0, 0, 255));
        view->render(m_world);
        return m_gl.pixels();
    };
    const std::vector<uint8_t> whole = draw(false);
    // Ink on the first and last rows makes sure that the comparison below is not between two empty
    // pictures.
    expectPixel(100, 10, 0, 0, 255);
    expectPixel(100, 74, 0, 0, 255);
    // The match must be exact, with no tolerance. The plain comparison also keeps a failure from
    // printing both pixel arrays.
    EXPECT_TRUE(draw(true) == whole);
}

// A stroke's vertices take the room its samples need, and once it ends its GL buffer holds just
// them, whether it was drawn while it grew, grew between frames or was finished when bound.
TEST_F(GLRenderTest, AFinishedStrokesBuffersHoldExactlyItsBand) {
    start(Context::kOpenGLES2);
    constexpr int kSamples = 40;
    auto* gl = m_gl.context().functions();
    enum Arrival { kFrameBySample, kBetweenFrames, kFinishedWhenBound };
    for (const Arrival arrival : {kFrameBySample, kBetweenFrames, kFinishedWhenBound}) {
        auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
        auto element = std::make_shared<GL::GLStrokeElement>(m_context);
        // Bound now, the element follows the stroke as it grows; in the last case it first meets
        // the stroke complete.
        if (arrival != kFinishedWhenBound) element->bindModel(stroke);
        for (int i = 0; i < kSamples; ++i) {
            stroke->addPoint(VLCore::Point(10.0f + 4.0f * i, 20.0f + (i % 3), 0.5f),
                             i + 1 == kSamples);
            if (arrival == kFrameBySample) element->render(m_world);
        }
        if (arrival == kFinishedWhenBound) element->bindModel(stroke);
        // Two frames, because in the last two cases the element has not been rendered before and
        // still has its buffers to make.
        for (int frame = 0; frame < 2; ++frame) element->render(m_world);
        const auto model = element->getDrawingModel();
        const auto& vertices = model->getPositions();
        // maxFloats() is an upper bound for that many samples, so the band may be smaller. Equal
        // capacity and size then show that no room reserved for growth is left.
        EXPECT_LE(vertices.size(), StrokeTessellator::maxFloats(kSamples)) << arrival;
        EXPECT_EQ(vertices.capacity(), vertices.size()) << arrival;
        GLint bytes = 0;
        gl->glBindBuffer(GL_ARRAY_BUFFER, model->getPositionBuffer());
        // The query answers for whichever buffer is bound, hence the binding around it; binding 0
        // afterwards keeps later GL calls off this buffer.
        gl->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(bytes, vertices.size() * static_cast<int>(sizeof(float))) << arrival;
    }
}

TEST_F(GLRenderTest, BuffersDroppedOnAnotherThreadAreDeletedOnTheGLThread) {
    start(Context::kOpenGLES2);
    auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
    for (int i = 0; i < 5; ++i) stroke->addPoint(VLCore::Point(10.0f * i, 10, 0.5f), i == 4);
    auto view = std::make_shared<View::BaseView>(m_context);
    // The element is not added to the layer, whose reference would keep it alive past the thread
    // below.
    std::shared_ptr<VisualElement> element = view->getModelLayer()->createElement(4, m_context);
    element->bindModel(stroke);
    element->render(m_world);
    auto rect = std::make_shared<BorderedRectangleModel>();
    rect->setRect(VLCore::Rect(0, 0, 10, 10));
    drawTwice(rect);
    // The names are noted while the owners exist, as nobody could be asked for them afterwards.
    // The cast relies on createElement(4, ...) giving a GLStrokeElement.
    const GLuint strokeBuffer = std::static_pointer_cast<GL::GLStrokeElement>(element)
                                    ->getDrawingModel()
                                    ->getPositionBuffer();
    const GLuint rectBuffers[2] = {rect->getPositionBuffer(), rect->getTexCoordBuffer()};
    for (GLuint name : {strokeBuffer, rectBuffers[0], rectBuffers[1]}) ASSERT_TRUE(isBuffer(name));

    // The last references go on a thread without a GL context.
    std::thread([element = std::move(element), rect = std::move(rect)]() mutable {
        // Resetting here runs the destructors on this thread. The captures were moved in, so the
        // test holds no references of its own.
        element.reset();
        rect.reset();
    }).join();
    // Without a current context the thread cannot delete GL objects, so the buffers must still
    // exist until the missions run.
    for (GLuint name : {strokeBuffer, rectBuffers[0], rectBuffers[1]}) EXPECT_TRUE(isBuffer(name));
    service().runPendingMissions();
    for (GLuint name : {strokeBuffer, rectBuffers[0], rectBuffers[1]}) EXPECT_FALSE(isBuffer(name));
}

TEST_F(GLRenderTest, AYUVFrameFedANewSizeRebuildsItsTextures) {
    start(Context::kOpenGLES2);
    auto frame = std::make_shared<Media::GLYUVFrame>();
    auto feed = [&](int width, int height, unsigned char luma) {
        // The planes die when feed() returns and the draw comes later, so the test depends on
        // setFrameData() copying the bytes.
        std::vector<unsigned char> y(static_cast<size_t>(width * height), luma);
        // Both chroma planes share these bytes. The value 128 is neutral, so the picture is a grey
        // of the given luma; 8 x 6 needs 12 bytes a plane.
        std::vector<unsigned char> uv(static_cast<size_t>(width * height / 4), 128);
        FrameData data;
        data.width = width;
        data.height = height;
        data.yPlane = y.data();
        data.uPlane = data.vPlane = uv.data();
        frame->setFrameData(data);
    };
    auto model = std::make_shared<TexturedRectangleModel>();
    model->setFrameKind(TexturedRectangleModel::kI420Frame);
    model->setFrame(frame);
    model->setRect(VLCore::Rect(0, 0, 40, 40));
    feed(4, 4, 255);
    drawTwice(model);
    expectPixel(20, 20, 255, 255, 255);
    feed(8, 6, 0);
    // The luma plane already has its new size, 8 x 6 = 48 bytes, before any draw.
    EXPECT_EQ(frame->getPlaneBytes(0), 48u);
    // One draw is enough now: the model has its buffers from before, and the new textures are made
    // on the way.
    model->draw(m_world);
    EXPECT_EQ(frame->getWidth(), 8);
    EXPECT_EQ(frame->getHeight(), 6);
    expectPixel(20, 20, 0, 0, 0);
    frame->release();
}

TEST_F(GLRenderTest, AMirroredMainScreenFlipsTheDrawingVertically) {
    VLTest::TempDir dir;
    // The engine has to be running before the channel board is asked for a screen.
    ASSERT_TRUE(VLTest::initEngine(dir, R"({"default":{"DebugLevel":3,"OutPut":[]}})"));
    const auto board = VLCore::getChannelBoard();
    const auto screen = board->createMainScreen(0, "PRIMARY", kWidth, kHeight, nullptr);
    start(Context::kOpenGLES2);
    screen->setMirrored(true);
    drawTwice(greyRectangle(TexturedRectangleModel::kLuminanceFrame));
    // The picture is already drawn, so the screen can go before the pixels are read and is not
    // left on the board.
    board->releaseScreen("PRIMARY");
    // The rectangle covers y 0 to 40 of 100. Flipped, it covers 60 to 100, so the grey moves from
    // y 20 to y 80.
    expectPixel(20, 20, 0, 0, 0);
    expectPixel(20, 80, 100, 100, 100);
}
