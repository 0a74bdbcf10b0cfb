#pragma once

#include "core/matrix4.h"
#include "core/rect.h"
#include "render/gl/ink_batch.h"
#include "render/gl/model/vertex_buffer.h"

#include <QOpenGLExtraFunctions>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace VLRender {
class ColorElement;
class Context;
class Transform;
class VisualElement;
}  // namespace VLRender

namespace VLRender::GL {

class GLStrokeElement;
class TexturedRectangleProgram;

// The finished ink of one view, drawn once into a texture of the frame's size. Each frame then
// draws that texture and only the elements after it, so a page of many strokes costs about what
// an empty one does.
//
// The cache holds the finished strokes at the front of the view's element lists, in their
// order; the first element that is not one (a stroke being drawn, say) and every element after
// it draw themselves as before, so the ink keeps its order. A stroke that finishes at the front
// is added on top of the cached ones. A stroke taken away, or put below cached ones, has the
// region it touched drawn again; a new camera, a new transform of the view (zoom, a page turn
// sliding it) or a new frame size draws it all again. Strokes blend into the texture as into the
// frame, with the colours premultiplied and the coverage kept in its alpha, so that the texture
// laid over what lies below gives what drawing the strokes there gives, within rounding. Where
// the frame has several samples per pixel, the pixels a pass touches are drawn with as many
// (every band there again), in the storage the context's render service keeps for it, and
// resolved into the texture, so antialiased edges come out the same.
//
// A stroke in the cache lets its vertices and GL buffer go; the cache draws it again from the
// stroke's samples when it must. Render thread only; its GL objects go to the GL thread when it
// is destroyed.
class InkCache : protected QOpenGLExtraFunctions {
public:
    using ElementList = std::list<std::shared_ptr<VisualElement>>;

    explicit InkCache(std::shared_ptr<Context> context);
    InkCache(const InkCache&) = delete;
    InkCache& operator=(const InkCache&) = delete;
    ~InkCache();

    // Takes stock of the elements of the lists, one list after the other, under their layers'
    // locks; `listChanges` grows whenever an element joins or leaves them (see ModelLayer), so
    // that a frame of the same lists need not look at the strokes the cache holds again.
    void collect(const std::vector<const ElementList*>& lists, uint64_t listChanges);
    // Then, without the locks, draws them as rendering each with the world transform would.
    // `rest` is where the view comes to rest: a view sliding there (a page turning) differs from
    // it by a translation, and the texture, drawn once at rest, is laid over the frame shifted by
    // whole pixels for as long as what the view shows of it lay in the frame at rest.
    void draw(const Transform& world, const Transform& rest);
    // An element of the lists asked for a frame; any thread. A cached stroke that changes (it
    // was removed, hidden or moved) has the cache look at its strokes again.
    void onElementChanged(VisualElement* element);
    // A colour element drawn below the ink, as part of the cache: a page's background, which
    // then makes the cache the whole page below its widgets. Empty for none.
    void setUnderlay(std::shared_ptr<ColorElement> underlay) { m_underlay = std::move(underlay); }

    // What the cache holds and how often it drew all of it, or a region, again.
    size_t cachedCount() const { return m_cached.size(); }
    GLuint texture() const { return m_texture; }
    int fullDraws() const { return m_fullDraws; }
    int regionDraws() const { return m_regionDraws; }

private:
    // A rectangle of whole pixels of the frame: [x0, x1) x [y0, y1), y up as GL counts.
    struct PixelRect {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;

        bool empty() const { return x1 <= x0 || y1 <= y0; }
        long long area() const { return empty() ? 0 : 1LL * (x1 - x0) * (y1 - y0); }
        void unite(const PixelRect& other);
        bool intersects(const PixelRect& other) const;
    };
    // What the texture was drawn for.
    struct Key {
        VLCore::Matrix4 mvp;
        int width = 0;
        int height = 0;
        int samples = 0;
        // The underlay's colour and rectangle; all zero without one.
        float underlay[8] = {};

        bool operator==(const Key& other) const;
    };
    // GL state a pass into the texture changes, put back after it.
    struct SavedState {
        GLint framebuffer = 0;
        GLint readFramebuffer = 0;
        GLint viewport[4] = {};
        GLboolean blend = GL_FALSE;
        GLboolean scissor = GL_FALSE;
        GLint scissorBox[4] = {};
        GLint blendFunctions[4] = {};
        GLfloat clearColor[4] = {};
    };

    // The finished strokes at the front of the lists into m_front, the other elements into
    // m_rest; with `trustCached`, the strokes still in the cache's order are taken as they are.
    void gather(const std::vector<const ElementList*>& lists, bool trustCached);
    // Whether the lists hold what they held at the last gathering: no element joined or left,
    // no cached stroke changed, and the first of m_rest is not ready to join the cache.
    bool sameLists(uint64_t listChanges);
    // The programs of the context's render service; false when either is missing.
    bool findPrograms();
    Key keyFor(const VLCore::Matrix4& mvp);
    // The matrix the texture is drawn with for a frame of the view at `mvp`: the one at rest when
    // the view slides over it (m_shiftX, m_shiftY set), the texture's own when that is the same
    // within rounding.
    VLCore::Matrix4 placeTexture(const VLCore::Matrix4& mvp, const Transform& rest);
    // Whether the view at `mvp` is the view at `rest` moved by a translation that leaves what it
    // shows of the ink, within kSlideTolerance pixels, where the frame at rest held it; the
    // shift in whole pixels into m_shiftX, m_shiftY.
    bool slidesOver(const VLCore::Matrix4& rest, const VLCore::Matrix4& mvp, int width, int height);
    // Brings the texture up to m_front; false when the cache can't be used for this frame.
    bool update(const VLCore::Matrix4& mvp, const Transform& rest);
    bool allocate(const Key& key);
    bool multisampled() const { return m_key.samples > 1; }
    // The render service's multisampled storage for a pass with the frame's samples; 0 when
    // there is none.
    GLuint samplesFramebuffer();
    // The memory that serves a burst of passes into the texture.
    void releaseBatch();
    // Everything again.
    void drawAll();
    // The region that left or came in below cached strokes again; answers the index of the
    // first stroke above every cached one, from which the rest is appended.
    size_t repair(size_t kept);
    // The strokes from `first` on, on top.
    void append(size_t first);
    // Strokes [first, end) of m_front that touch the region, into the texture there; a region
    // drawn from the first stroke is cleared first.
    void paint(const PixelRect& region, size_t first, size_t end);
    void composite();
    void releaseStorage();
    void saveState(SavedState& saved);
    void restoreState(const SavedState& saved);
    // The pixels the band may touch.
    PixelRect frameRect(const GLStrokeElement& stroke) const;
    PixelRect frameRect(const VLCore::Rect& bounds) const;
    // The band's corners in the pixels of a frame of that size, through that matrix, as
    // {left, bottom, right, top}; false when they are not finite.
    static bool pixelBox(const VLCore::Rect& band, const VLCore::Matrix4& m, int width, int height,
                         float box[4]);
    // The strokes [first, end) of m_front, and the underlay from the first one on.
    PixelRect unionOf(size_t first, size_t end) const;
    PixelRect wholeFrame() const { return {0, 0, m_key.width, m_key.height}; }
    // Remembers m_front as the cached strokes; those new to the cache let their bands go.
    void keepFront();
    // The cache holds nothing.
    void forget();
    void updateQuad(const PixelRect& rect);

    std::shared_ptr<Context> m_context;
    std::shared_ptr<ColorElement> m_underlay;
    std::shared_ptr<InkStripProgram> m_stripProgram;
    std::shared_ptr<TexturedRectangleProgram> m_textureProgram;
    InkBatch m_batch;
    Model::VertexBuffer m_scratch;

    Key m_key;
    bool m_version3 = false;
    GLuint m_texture = 0;
    GLuint m_textureFramebuffer = 0;
    // The frame drew into the texture.
    bool m_painted = false;
    GLuint m_quadBuffers[2] = {};
    // The part of the texture ink covers, which the frame gets.
    PixelRect m_inkRect;
    PixelRect m_quadRect;
    // The extent of the underlay and the finished ink in the pixels of the frame at rest, as
    // pixelBox gives it, for slidesOver; kept until the strokes, the underlay or that matrix
    // change.
    struct RestExtent {
        VLCore::Matrix4 mvp;
        int width = 0;
        int height = 0;
        VLCore::Rect underlay;
        bool valid = false;
        bool finite = false;
        float box[4] = {};
    };
    const RestExtent& restExtent(const VLCore::Matrix4& rest, int width, int height);
    RestExtent m_restExtent;
    // Whole pixels the texture lies shifted in this frame, and in the quad's buffers.
    int m_shiftX = 0;
    int m_shiftY = 0;
    int m_quadShift[2] = {};

    // The strokes in the texture, in order, held so that the pointers below stay good.
    std::vector<std::shared_ptr<VisualElement>> m_cached;
    // The finished strokes at the front of the lists: the first m_firstNew of them are those of
    // m_cached; the others are held by m_newRefs until they join it.
    std::vector<GLStrokeElement*> m_front;
    size_t m_firstNew = 0;
    std::vector<std::shared_ptr<VisualElement>> m_newRefs;
    std::vector<std::shared_ptr<VisualElement>> m_rest;
    uint64_t m_listChanges = 0;
    std::atomic<bool> m_cachedChanged{false};
    int m_fullDraws = 0;
    int m_regionDraws = 0;
};

}  // namespace VLRender::GL
