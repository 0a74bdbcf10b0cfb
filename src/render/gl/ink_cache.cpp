/*
 * Paints finished strokes into a texture of the frame's size, then lays that texture over the
 * frame before the remaining elements render themselves. collect() splits the lists into m_front,
 * the strokes the texture should hold, and m_rest; draw() works on that split, so it follows
 * collect(). Inside draw(), update() brings the texture level with m_front through drawAll(),
 * repair() or append(), which all end in paint(), and composite() blends the result into the
 * frame. The first m_firstNew entries of m_front and m_cached are the same strokes, and
 * keepFront() makes the two match after painting. m_front holds raw pointers, kept alive by
 * m_cached and m_newRefs.
 */
#include "render/gl/ink_cache.h"

#include "mission/graphic_resource_mission.h"
#include "render/color_element.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/gl_stroke_element.h"
#include "render/gl/model/base_drawing_model.h"
#include "render/gl/program_service.h"
#include "render/gl/textured_rectangle_program.h"
#include "render/transform.h"
#include "render/visual_element.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace VLRender::GL {

namespace {

// A region to draw again that covers more than this share of the frame is drawn whole.
constexpr long long kWholeRedrawDivisor = 4;
// Pixels around a band's outline that its antialiased edge may touch.
constexpr int kEdgePixels = 1;
// Pixels of ink beyond the frame at rest that a sliding view may leave out: a band's edge or the
// rim of a page that the frame crops by rounding.
constexpr float kSlideTolerance = 2.0f;
// Matrices of the same view computed in another order differ by less than this (in clip space,
// a hundredth of a pixel even on the widest screens).
constexpr float kSameViewRounding = 1e-5f;

// Compares entry by entry with an absolute tolerance: 0.5 and 0.500005 count as equal, 0.5 and
// 0.50002 do not.
bool nearlyEqual(const VLCore::Matrix4& a, const VLCore::Matrix4& b) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > kSameViewRounding) return false;
    return true;
}

// Null for a missing context as well as for a render service of another kind; callers take either
// as having no GL to work with.
std::shared_ptr<GLRenderService> glServiceOf(const std::shared_ptr<Context>& context) {
    return context ? std::dynamic_pointer_cast<GLRenderService>(context->getRenderService())
                   : nullptr;
}

// Multisampled storage and blits are OpenGL (ES) 3.0 functions.
bool hasVersion3() {
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    return context && context->format().majorVersion() >= 3;
}

}  // namespace

// Grows to the bounding box of both, which may take in pixels that neither covers.
void InkCache::PixelRect::unite(const PixelRect& other) {
    // An empty rectangle must not take part: uniting {10, 10, 20, 20} with the default {0, 0, 0,
    // 0} would otherwise stretch it to the origin.
    if (other.empty()) return;
    if (empty()) {
        *this = other;
        return;
    }
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
}

// The upper bounds are exclusive, so rectangles that only share an edge do not meet: [0, 10) and
// [10, 20) fail at 10 < 10.
bool InkCache::PixelRect::intersects(const PixelRect& other) const {
    return !empty() && !other.empty() && x0 < other.x1 && other.x0 < x1 && y0 < other.y1 &&
           other.y0 < y1;
}

// Compares the matrix exactly; placeTexture() has already swapped a matrix that differs by
// rounding for the texture's own. A change of the underlay's colour or bounds also makes the keys
// differ, and so has everything drawn again.
bool InkCache::Key::operator==(const Key& other) const {
    return mvp == other.mvp && width == other.width && height == other.height &&
           samples == other.samples && std::equal(underlay, underlay + 8, other.underlay);
}

InkCache::InkCache(std::shared_ptr<Context> context) : m_context(std::move(context)) {}

InkCache::~InkCache() {
    // Copied into locals because the mission may run after this object is gone; the lambda
    // captures these copies and no member.
    const GLuint buffers[3] = {m_quadBuffers[0], m_quadBuffers[1], m_batch.buffer()};
    const GLuint framebuffer = m_textureFramebuffer;
    const GLuint texture = m_texture;
    // The quad's buffers and the framebuffer exist only along with the texture, so these two names
    // tell whether there is anything to delete.
    if (!texture && !buffers[2]) return;
    const auto service = glServiceOf(m_context);
    // Without its render service the context, and its GL objects, are gone already.
    if (!service) return;
    auto mission = std::make_shared<velorin::mission::graphic_resource_mission>(
        velorin::mission::graphic_resource_mission::kRunFunction);
    mission->set_function([=] {
        QOpenGLContext* context = QOpenGLContext::currentContext();
        if (!context) return;
        QOpenGLFunctions* gl = context->functions();
        // GL ignores the name 0 in its delete calls, so objects that were not created need no test
        // of their own.
        gl->glDeleteBuffers(3, buffers);
        gl->glDeleteFramebuffers(1, &framebuffer);
        gl->glDeleteTextures(1, &texture);
    });
    service->getMissionQueue().post(mission);
}

void InkCache::collect(const std::vector<const ElementList*>& lists, uint64_t listChanges) {
    if (sameLists(listChanges)) return;
    // The flag is read and cleared in one step before gather() looks at the strokes. A change
    // reported by another thread during the gathering sets it again and is seen by the next
    // collect(); clearing it afterwards would lose that change.
    gather(lists, !m_cachedChanged.exchange(false));
    m_listChanges = listChanges;
}

void InkCache::draw(const Transform& world, const Transform& rest) {
    VLCore::Matrix4 mvp;
    const bool content = m_underlay || !m_front.empty();
    m_painted = false;
    if (content && Model::BaseDrawingModel::matrixFor(world, mvp) && update(mvp, rest)) {
        // While passes follow each other frame by frame, the batch keeps its memory for the next
        // one.
        composite();
        // A frame that drew nothing into the cache ends a burst of changes.
        if (!m_painted) releaseBatch();
    } else {
        // Nothing to cache, or no cache for this frame: everything draws itself.
        if (m_underlay) m_underlay->render(world);
        // The same order as with the cache: underlay, front strokes, then m_rest below.
        for (GLStrokeElement* stroke : m_front) stroke->render(world);
        // Has to come after the strokes are rendered, since it drops the references that keep the
        // pointers in m_front good.
        forget();
        releaseStorage();
    }
    // The lists are not locked here, so an element may have been removed since it was gathered;
    // the reference in m_rest keeps it alive but must not bring it back on screen.
    for (const auto& element : m_rest)
        if (element->getState() != UIElement::kRemoved) element->render(world);
}

// Only sets a flag, as the strokes themselves belong to the render thread's next collect().
// Elements outside the cache need no flag: those in m_rest render themselves in each draw().
void InkCache::onElementChanged(VisualElement* element) {
    const auto* stroke = dynamic_cast<const GLStrokeElement*>(element);
    if (stroke && stroke->isInInkCache()) m_cachedChanged = true;
}

// m_firstNew differs from the size of m_front when strokes were gathered but not yet taken over by
// keepFront(); they are then gathered afresh. Only the first of m_rest can extend the front, so
// the ones behind it need no look.
bool InkCache::sameLists(uint64_t listChanges) {
    if (m_cachedChanged || listChanges != m_listChanges || m_firstNew != m_front.size())
        return false;
    auto* next = m_rest.empty() ? nullptr : dynamic_cast<GLStrokeElement*>(m_rest.front().get());
    return !next || !next->closeForCache();
}

// With A, B, C cached and lists of A, C, D, a non-stroke X and a finished stroke E, A matches and
// m_firstNew becomes 1. C stands where B was, so C and D count as new, and X sends itself and E to
// m_rest.
void InkCache::gather(const std::vector<const ElementList*>& lists, bool trustCached) {
    // The extent was computed from the strokes of the old m_front.
    m_restExtent.valid = false;
    m_front.clear();
    m_newRefs.clear();
    m_rest.clear();
    m_firstNew = 0;
    bool front = true;
    for (const ElementList* list : lists) {
        for (const auto& element : *list) {
            if (front) {
                // The position this stroke would take in m_front. It equals m_firstNew only while
                // every stroke so far matched, so after one mismatch no later stroke passes as
                // cached, even if it is in the texture.
                const size_t index = m_front.size();
                GLStrokeElement* stroke = nullptr;
                const bool cached =
                    index == m_firstNew && index < m_cached.size() && m_cached[index] == element;
                if (cached) {
                    // Already in the cache: only whether it may stay there, unless none of the
                    // cached strokes changed.
                    stroke = static_cast<GLStrokeElement*>(element.get());
                    if (!trustCached && !stroke->staysCached()) stroke = nullptr;
                } else {
                    stroke = dynamic_cast<GLStrokeElement*>(element.get());
                    if (stroke && !stroke->closeForCache()) stroke = nullptr;
                }
                if (stroke) {
                    // The owner of this raw pointer is m_cached[index] or the reference added to
                    // m_newRefs; m_newRefs[i - m_firstNew] belongs to m_front[i], which
                    // keepFront() relies on.
                    m_front.push_back(stroke);
                    if (cached)
                        ++m_firstNew;
                    else
                        m_newRefs.push_back(element);
                    continue;
                }
                // Stays false for the rest of all lists: a later finished stroke in the texture
                // would end up below this element instead of above it.
                front = false;
            }
            m_rest.push_back(element);
        }
    }
}

// Asks for the programs anew each time, but casts only when a pointer changed. A program that is
// missing or of another type leaves its member null, and the frame is drawn without the cache.
bool InkCache::findPrograms() {
    const auto service = glServiceOf(m_context);
    const auto programs = service ? service->getProgramService() : nullptr;
    if (!programs) return false;
    const auto strip = programs->getProgram(ProgramService::kInkStrip);
    const auto texture = programs->getProgram(ProgramService::kTexturedRectangle);
    // Programs built again (a GL widget initialised again) make the old ones unusable.
    if (strip != m_stripProgram) m_stripProgram = std::dynamic_pointer_cast<InkStripProgram>(strip);
    if (texture != m_textureProgram)
        m_textureProgram = std::dynamic_pointer_cast<TexturedRectangleProgram>(texture);
    return m_stripProgram && m_textureProgram;
}

// Reads the size and samples from the current GL state, so it must run while the frame's own
// framebuffer and viewport are set, before allocate() or paint() binds another.
InkCache::Key InkCache::keyFor(const VLCore::Matrix4& mvp) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    Key key{mvp, viewport[2], viewport[3], samples};
    if (m_underlay) {
        const VLCore::Rect& bounds = m_underlay->getBounds();
        std::copy(m_underlay->getColor().data(), m_underlay->getColor().data() + 4, key.underlay);
        const float rect[4] = {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
        std::copy(rect, rect + 4, key.underlay + 4);
    }
    return key;
}

// While a view slides, each frame gets the same rest matrix back, so the key stays equal and only
// the shift changes; nothing is painted again.
VLCore::Matrix4 InkCache::placeTexture(const VLCore::Matrix4& mvp, const Transform& rest) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    VLCore::Matrix4 placed = mvp;
    VLCore::Matrix4 restMvp;
    m_shiftX = m_shiftY = 0;
    if (Model::BaseDrawingModel::matrixFor(rest, restMvp) && restMvp != mvp) {
        // slidesOver() may write the shifts before it refuses, so a refusal has to clear them, or
        // the texture drawn at the view's true place would be moved a second time.
        if (slidesOver(restMvp, mvp, viewport[2], viewport[3]))
            placed = restMvp;
        else
            m_shiftX = m_shiftY = 0;
    }
    // Keeping the old matrix, rather than adopting the new one, avoids a full redraw and keeps
    // small differences from adding up unnoticed over many frames. Without a texture, m_key
    // describes nothing to compare with.
    if (m_texture && placed != m_key.mvp && nearlyEqual(placed, m_key.mvp)) placed = m_key.mvp;
    return placed;
}

// A refusal costs a full redraw at the view's own matrix, so the tests may err on that side.
bool InkCache::slidesOver(const VLCore::Matrix4& rest, const VLCore::Matrix4& mvp, int width,
                          int height) {
    // Only a translation of a view without perspective moves every point by the same pixels.
    for (int i = 0; i < 16; ++i)
        if (i != 12 && i != 13 && rest[i] != mvp[i]) return false;
    // Entries 3 and 7 make w depend on x and y, and then points would move by different amounts. A
    // zero in entry 15 would divide by zero below.
    if (rest[3] != 0.0f || rest[7] != 0.0f || rest[15] == 0.0f || width <= 0 || height <= 0)
        return false;
    // Clip space is two units wide, hence the half: an offset of 0.5 with w = 1 on a frame 1000
    // pixels wide is 0.5 * 0.5 * 1000 = 250 pixels.
    const float shiftX = (mvp[12] - rest[12]) / rest[15] * 0.5f * static_cast<float>(width);
    const float shiftY = (mvp[13] - rest[13]) / rest[15] * 0.5f * static_cast<float>(height);
    // Rounding an infinity or NaN to an integer has no defined result.
    if (!std::isfinite(shiftX) || !std::isfinite(shiftY)) return false;
    m_shiftX = static_cast<int>(std::lround(shiftX));
    m_shiftY = static_cast<int>(std::lround(shiftY));
    // What the shifted frame shows of the ink at rest must lie in the frame there, which the
    // texture holds.
    const RestExtent& extent = restExtent(rest, width, height);
    if (!extent.finite) return false;
    // The window of the frame in the pixels at rest: shifted right by 250, a frame 1000 wide shows
    // -250 to 750 there.
    const float shown[4] = {static_cast<float>(-m_shiftX), static_cast<float>(-m_shiftY),
                            static_cast<float>(width - m_shiftX),
                            static_cast<float>(height - m_shiftY)};
    const float frame[4] = {-kSlideTolerance, -kSlideTolerance,
                            static_cast<float>(width) + kSlideTolerance,
                            static_cast<float>(height) + kSlideTolerance};
    // With that window, ink from 100 to 900 shows as 100 to 750, which the texture holds. Ink from
    // -50 shows from -50, which the texture cropped, so the slide is refused. Ink wholly outside
    // the window gives low >= high and passes.
    for (int i = 0; i < 2; ++i) {
        const float low = std::max(extent.box[i], shown[i]);
        const float high = std::min(extent.box[i + 2], shown[i + 2]);
        if (low < high && (low < frame[i] || high > frame[i + 2])) return false;
    }
    return true;
}

// Walks all front strokes once and then answers from m_restExtent, since the rest matrix stays the
// same through a slide.
const InkCache::RestExtent& InkCache::restExtent(const VLCore::Matrix4& rest, int width,
                                                 int height) {
    RestExtent& extent = m_restExtent;
    const VLCore::Rect underlay = m_underlay ? m_underlay->getBounds() : VLCore::Rect();
    // The underlay is compared because setUnderlay() does not reset the extent; changed strokes
    // are covered by gather(), which clears valid.
    if (extent.valid && extent.mvp == rest && extent.width == width && extent.height == height &&
        extent.underlay == underlay)
        return extent;
    // The two true values are valid and finite. The box starts inside out, so with nothing to add
    // it overlaps no window and slidesOver() accepts any shift.
    extent = RestExtent{
        rest, width, height, underlay, true, true, {INFINITY, INFINITY, -INFINITY, -INFINITY}};
    const auto add = [&](const VLCore::Rect& band) {
        float box[4];
        if (band.width() <= 0.0f || band.height() <= 0.0f) return;
        if (!pixelBox(band, rest, width, height, box)) extent.finite = false;
        for (int i = 0; i < 2; ++i) {
            extent.box[i] = std::min(extent.box[i], box[i]);
            extent.box[i + 2] = std::max(extent.box[i + 2], box[i + 2]);
        }
    };
    add(underlay);
    for (const GLStrokeElement* stroke : m_front) add(stroke->getBandBounds());
    return extent;
}

// The order matters: the key is worked out against the old m_key, which placeTexture() reads, and
// m_key is replaced before any painting, which draws with it.
bool InkCache::update(const VLCore::Matrix4& mvp, const Transform& rest) {
    if (!findPrograms()) return false;
    // Needs a current context, so it happens here and not in the constructor.
    initializeOpenGLFunctions();
    const Key key = keyFor(placeTexture(mvp, rest));
    if (key.width <= 0 || key.height <= 0) return false;
    // The storage depends on size and samples alone; a new matrix or underlay repaints the texture
    // already there.
    const bool sameFrame = m_texture && key.width == m_key.width && key.height == m_key.height &&
                           key.samples == m_key.samples;
    if (!sameFrame && !allocate(key)) return false;
    const bool sameView = sameFrame && key == m_key;
    m_key = key;
    if (!sameView) {
        drawAll();
        keepFront();
        return true;
    }
    const size_t kept = m_firstNew;
    // Both counts must match: more in m_cached means strokes left the texture, more in m_front
    // means some are still to be painted.
    if (kept == m_cached.size() && kept == m_front.size()) return true;
    // With A, B, C cached and A, C, D in front, kept is 1: repair() redraws B's region from A and
    // C and answers 2, and append(2) adds D. When repair() draws everything, it answers the size
    // of m_front and nothing is left to append.
    const size_t next = kept == m_cached.size() ? kept : repair(kept);
    if (next < m_front.size()) append(next);
    keepFront();
    return true;
}

bool InkCache::allocate(const Key& key) {
    releaseStorage();
    // Set this early because multisampled() and samplesFramebuffer() read the size and samples
    // from m_key.
    m_key = key;
    // Must be known before saveState(), which queries the separate read framebuffer only where
    // version 3 has one.
    m_version3 = hasVersion3();
    if (multisampled() && !m_version3) return false;
    SavedState saved;
    saveState(saved);
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Sized where the format is known, as a blit from samples needs the same format on both
    // sides.
    glTexImage2D(GL_TEXTURE_2D, 0, m_version3 ? GL_RGBA8 : GL_RGBA, key.width, key.height, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and with only level 0 the texture would be
    // incomplete. Nearest also suits composite(), which lays texels on pixels one to one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_textureFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_textureFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Asks for the multisampled storage now, so that without it the strokes draw themselves in
    // this frame instead of failing in paint().
    if (complete && multisampled()) complete = samplesFramebuffer() != 0;
    // Puts the frame's framebuffer back before releaseStorage() may delete the one bound here.
    restoreState(saved);
    if (!complete) releaseStorage();
    return complete;
}

// Asked for at each pass and not kept, as the storage belongs to the render service.
GLuint InkCache::samplesFramebuffer() {
    const auto service = glServiceOf(m_context);
    return service ? service->getMultisampleTarget().framebuffer(m_key.width, m_key.height,
                                                                 m_key.samples)
                   : 0;
}

void InkCache::releaseBatch() {
    m_batch.release();
    m_scratch.shrinkToFit();
}

void InkCache::releaseStorage() {
    releaseBatch();
    // An empty m_quadRect differs from any rectangle composite() draws, so the quad is filled
    // again after new storage, even if the ink covers the same pixels as before.
    m_inkRect = m_quadRect = PixelRect();
    if (!m_texture) return;
    glDeleteBuffers(2, m_quadBuffers);
    glDeleteFramebuffers(1, &m_textureFramebuffer);
    glDeleteTextures(1, &m_texture);
    // The zeros make updateQuad() create buffers again and let a second release return early.
    m_quadBuffers[0] = m_quadBuffers[1] = 0;
    m_texture = m_textureFramebuffer = 0;
}

// Paints the whole frame and not just m_inkRect, so that old ink outside the new extent is cleared
// too.
void InkCache::drawAll() {
    m_inkRect = unionOf(0, m_front.size());
    paint(wholeFrame(), 0, m_front.size());
    ++m_fullDraws;
}

size_t InkCache::repair(size_t kept) {
    std::unordered_set<const VisualElement*> present, before;
    for (size_t i = kept; i < m_front.size(); ++i) present.insert(m_front[i]);
    for (size_t i = kept; i < m_cached.size(); ++i) before.insert(m_cached[i].get());
    // Strokes that left the cache, and strokes that came in below cached ones, change what lies
    // under their bands.
    PixelRect damage;
    // m_cached still owns the strokes that left, so their bounds can be read until keepFront()
    // drops them.
    for (size_t i = kept; i < m_cached.size(); ++i)
        if (!present.count(m_cached[i].get()))
            damage.unite(frameRect(static_cast<const GLStrokeElement&>(*m_cached[i])));
    // Searches from the top for the last stroke that was already cached. With A, C cached and A,
    // B, C, D in front, C is found at index 2 and next is 3: B came in below C and counts as
    // damage, while D lies above and is left to append().
    size_t next = kept;
    for (size_t i = m_front.size(); i > kept; --i)
        if (before.count(m_front[i - 1])) {
            next = i;
            break;
        }
    for (size_t i = kept; i < next; ++i)
        if (!before.count(m_front[i])) damage.unite(frameRect(*m_front[i]));
    // In a frame of 1000 by 1000, damage above 250,000 pixels has everything drawn again.
    if (damage.area() * kWholeRedrawDivisor > wholeFrame().area()) {
        drawAll();
        return m_front.size();
    }
    // Computed afresh, so that it can shrink when strokes leave; append() adds the rest.
    m_inkRect = unionOf(0, next);
    // Happens when the strokes concerned lie outside the frame, where frameRect() gives an empty
    // rectangle.
    if (damage.empty()) return next;
    paint(damage, 0, next);
    ++m_regionDraws;
    return next;
}

void InkCache::append(size_t first) {
    const PixelRect added = unionOf(first, m_front.size());
    // Comes before paint(), which empties m_inkRect again if it has to release the storage.
    m_inkRect.unite(added);
    // Without samples the new bands blend over the texture as over the frame; with them, the
    // pixels they touch are drawn anew from every band there.
    paint(added, multisampled() ? 0 : first, m_front.size());
}

void InkCache::paint(const PixelRect& region, size_t first, size_t end) {
    if (region.empty()) return;
    SavedState saved;
    saveState(saved);
    const GLuint samples = multisampled() ? samplesFramebuffer() : 0;
    if (multisampled() && !samples) {
        // Drawn again whole, from new storage, by the next frame.
        restoreState(saved);
        releaseStorage();
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, multisampled() ? samples : m_textureFramebuffer);
    glViewport(0, 0, m_key.width, m_key.height);
    // Limits both the clear and the strokes to the region, so the pixels around it keep their ink.
    glEnable(GL_SCISSOR_TEST);
    glScissor(region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0);
    if (first == 0) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glEnable(GL_BLEND);
    // The colours blend as in the frame while the alpha adds up the coverage: the texture holds
    // premultiplied colours, which laid over a surface give what blending each band there gives.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_batch.begin(m_stripProgram, m_key.mvp);
    if (first == 0 && m_underlay) {
        const VLCore::Rect& r = m_underlay->getBounds();
        // The corners in the order of the colour element's own strip.
        const float corners[8] = {r.left(),  r.top(), r.left(),  r.bottom(),
                                  r.right(), r.top(), r.right(), r.bottom()};
        if (frameRect(r).intersects(region)) m_batch.add(corners, 8, m_underlay->getColor());
    }
    const float leastHalfWidth =
        GLStrokeElement::leastHalfWidth(m_key.mvp, m_key.width, m_key.height);
    // Goes in list order, as later strokes blend over earlier ones. A band that misses the region
    // would be cut by the scissor anyway; the test saves building its vertices.
    for (size_t i = first; i < end; ++i)
        if (frameRect(*m_front[i]).intersects(region))
            m_front[i]->addBandTo(m_batch, m_scratch, leastHalfWidth);
    // The last gathered strips are drawn here, so framebuffer, scissor and blending must still be
    // as set above, and the samples must be complete before they are resolved.
    m_batch.flush();
    glDisable(GL_SCISSOR_TEST);
    if (multisampled()) {
        // Samples resolve into the same rectangle of the texture they are read from.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, samples);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_textureFramebuffer);
        glBlitFramebuffer(region.x0, region.y0, region.x1, region.y1, region.x0, region.y0,
                          region.x1, region.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Tells draw() that the burst goes on and the batch should keep its memory.
    m_painted = true;
    restoreState(saved);
}

InkCache::PixelRect InkCache::unionOf(size_t first, size_t end) const {
    PixelRect rect;
    // The same condition under which paint() draws the underlay, so the extent matches what is
    // painted.
    if (first == 0 && m_underlay) rect = frameRect(m_underlay->getBounds());
    for (size_t i = first; i < end; ++i) rect.unite(frameRect(*m_front[i]));
    return rect;
}

// Runs after painting, since strokes new to the cache give up their bands here.
void InkCache::keepFront() {
    // Unmarks before the loop below marks: a stroke that only changed its position is in both
    // ranges and must end up marked. It also has to precede the resize, which may drop the last
    // reference to a stroke.
    for (size_t i = m_firstNew; i < m_cached.size(); ++i)
        static_cast<GLStrokeElement&>(*m_cached[i]).setInInkCache(false);
    m_cached.resize(m_firstNew);
    for (size_t i = m_firstNew; i < m_front.size(); ++i) {
        m_front[i]->releaseBand();
        m_front[i]->setInInkCache(true);
        m_cached.push_back(std::move(m_newRefs[i - m_firstNew]));
    }
    m_firstNew = m_front.size();
    m_newRefs.clear();
}

void InkCache::forget() {
    for (const auto& element : m_cached)
        static_cast<GLStrokeElement&>(*element).setInInkCache(false);
    m_cached.clear();
    m_front.clear();
    m_newRefs.clear();
    // With both counts at 0 and no change of the lists, sameLists() would answer true and leave
    // m_front empty; the impossible count below prevents that.
    m_firstNew = 0;
    // Gathered again by the next frame.
    m_listChanges = ~uint64_t(0);
}

void InkCache::composite() {
    if (!m_texture) return;
    PixelRect rect = m_inkRect;
    rect.x0 = std::max(rect.x0, 0);
    rect.y0 = std::max(rect.y0, 0);
    rect.x1 = std::min(rect.x1, m_key.width);
    rect.y1 = std::min(rect.y1, m_key.height);
    if (rect.empty()) return;
    // A view at rest reuses the buffers, while a slide refills them as its shift changes. The
    // frame's size needs no test, because a new size goes through releaseStorage(), which empties
    // m_quadRect.
    if (rect.x0 != m_quadRect.x0 || rect.y0 != m_quadRect.y0 || rect.x1 != m_quadRect.x1 ||
        rect.y1 != m_quadRect.y1 || m_shiftX != m_quadShift[0] || m_shiftY != m_quadShift[1])
        updateQuad(rect);
    // Kept because the elements of m_rest render next and should find the blending as it was.
    const GLboolean blend = glIsEnabled(GL_BLEND);
    GLint functions[4] = {};
    glGetIntegerv(GL_BLEND_SRC_RGB, &functions[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &functions[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &functions[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &functions[3]);
    // The texture's colours are premultiplied.
    glEnable(GL_BLEND);
    // Half-transparent red is stored as red 0.5, alpha 0.5. Over white this gives red 0.5 + 0.5 *
    // 1 = 1 and green 0 + 0.5 * 1 = 0.5, as blending the stroke there directly would; multiplying
    // by alpha again would darken it.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    static const VLCore::Matrix4 kClipSpace;
    m_textureProgram->drawTexture(m_texture, m_quadBuffers[0], m_quadBuffers[1], kClipSpace.data());
    glBlendFuncSeparate(static_cast<GLenum>(functions[0]), static_cast<GLenum>(functions[1]),
                        static_cast<GLenum>(functions[2]), static_cast<GLenum>(functions[3]));
    if (!blend) glDisable(GL_BLEND);
}

// Only the positions take the shift, the texture coordinates do not. In a frame 1000 wide, a left
// edge at 250 shifted by 250 reads u = 0.25 and lands at 500, which is 0 in clip space.
void InkCache::updateQuad(const PixelRect& rect) {
    const float width = static_cast<float>(m_key.width);
    const float height = static_cast<float>(m_key.height);
    const float u0 = static_cast<float>(rect.x0) / width, u1 = static_cast<float>(rect.x1) / width;
    const float v0 = static_cast<float>(rect.y0) / height;
    const float v1 = static_cast<float>(rect.y1) / height;
    // The texture's pixels land on whole pixels of the frame, shifted or not.
    const float x0 = static_cast<float>(rect.x0 + m_shiftX) / width;
    const float x1 = static_cast<float>(rect.x1 + m_shiftX) / width;
    const float y0 = static_cast<float>(rect.y0 + m_shiftY) / height;
    const float y1 = static_cast<float>(rect.y1 + m_shiftY) / height;
    const float positions[8] = {2 * x0 - 1, 2 * y0 - 1, 2 * x0 - 1, 2 * y1 - 1,
                                2 * x1 - 1, 2 * y0 - 1, 2 * x1 - 1, 2 * y1 - 1};
    // Lists the corners in the same order as the positions; the two buffers are matched by index.
    const float coordinates[8] = {u0, v0, u0, v1, u1, v0, u1, v1};
    if (!m_quadBuffers[0]) glGenBuffers(2, m_quadBuffers);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffers[1]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(coordinates), coordinates, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_quadRect = rect;
    m_quadShift[0] = m_shiftX;
    m_quadShift[1] = m_shiftY;
}

void InkCache::saveState(SavedState& saved) {
    // On version 3 this names the draw framebuffer only, so the read framebuffer needs its own
    // query.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved.framebuffer);
    if (m_version3) glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &saved.readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, saved.viewport);
    saved.blend = glIsEnabled(GL_BLEND);
    saved.scissor = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, saved.scissorBox);
    glGetIntegerv(GL_BLEND_SRC_RGB, &saved.blendFunctions[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &saved.blendFunctions[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &saved.blendFunctions[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &saved.blendFunctions[3]);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, saved.clearColor);
}

void InkCache::restoreState(const SavedState& saved) {
    // Binding GL_FRAMEBUFFER would set both targets to one framebuffer and lose a read binding
    // that differed.
    if (m_version3) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(saved.framebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(saved.readFramebuffer));
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved.framebuffer));
    }
    glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    if (saved.blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFuncSeparate(
        static_cast<GLenum>(saved.blendFunctions[0]), static_cast<GLenum>(saved.blendFunctions[1]),
        static_cast<GLenum>(saved.blendFunctions[2]), static_cast<GLenum>(saved.blendFunctions[3]));
    if (saved.scissor)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    glScissor(saved.scissorBox[0], saved.scissorBox[1], saved.scissorBox[2], saved.scissorBox[3]);
    glClearColor(saved.clearColor[0], saved.clearColor[1], saved.clearColor[2],
                 saved.clearColor[3]);
}

InkCache::PixelRect InkCache::frameRect(const GLStrokeElement& stroke) const {
    return frameRect(stroke.getBandBounds());
}

// Takes all four corners, since under a rotation or a flip any of them may be the outermost. The
// box is filled in even when the answer is false.
bool InkCache::pixelBox(const VLCore::Rect& band, const VLCore::Matrix4& m, int width, int height,
                        float box[4]) {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const float x : {band.left(), band.right()})
        for (const float y : {band.top(), band.bottom()}) {
            // The matrix is stored by columns and the ink lies at z = 0, so the third column drops
            // out. A division that gives an infinite coordinate makes the answer false.
            const float w = m[3] * x + m[7] * y + m[15];
            const float px = ((m[0] * x + m[4] * y + m[12]) / w + 1.0f) * 0.5f * width;
            const float py = ((m[1] * x + m[5] * y + m[13]) / w + 1.0f) * 0.5f * height;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
    box[0] = minX;
    box[1] = minY;
    box[2] = maxX;
    box[3] = maxY;
    return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
}

InkCache::PixelRect InkCache::frameRect(const VLCore::Rect& band) const {
    if (band.width() <= 0.0f || band.height() <= 0.0f) return PixelRect();
    float box[4];
    // Without finite corners the band might touch any pixel; taking too much costs time, taking
    // too little would leave stale ink.
    if (!pixelBox(band, m_key.mvp, m_key.width, m_key.height, box)) return wholeFrame();
    const float minX = box[0], minY = box[1], maxX = box[2], maxY = box[3];
    // Clamps while still a float, because converting a float beyond the range of int is undefined.
    const auto clampX = [this](float v) {
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(m_key.width)));
    };
    const auto clampY = [this](float v) {
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(m_key.height)));
    };
    // A band from 10.3 to 20.2 gives 9 to 22. One from 1200 to 1300 in a frame 1000 wide clamps to
    // 1000 on both sides and is thus empty.
    return {clampX(std::floor(minX) - kEdgePixels), clampY(std::floor(minY) - kEdgePixels),
            clampX(std::ceil(maxX) + kEdgePixels), clampY(std::ceil(maxY) + kEdgePixels)};
}

}  // namespace VLRender::GL
