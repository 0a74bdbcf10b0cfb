/*
 * Shows a numbered picture animation while something loads and a still picture when it fails.
 * LoadingView is the translucent white backdrop; it centres a LoadingAnimationView with layout
 * anchors and passes states on to it. The inner view swaps two elements in its model layer: the
 * animation, made by start, and the failure picture, made when first needed. The LoadingView
 * constructor calls start, so the animation exists before a state can be passed on.
 */
#include "render/view/loading_view.h"

#include "render/animated_image_element.h"
#include "render/color.h"
#include "render/context.h"
#include "render/element_kind.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/texture_service.h"
#include "render/model_layer.h"

#include <string>

namespace VLRender::View {
namespace {

const char* const kFailurePicture = "imageFail.png";

// Returns null without a context, when the render service is not the GL one, or when it has no
// texture service; callers then add no frame.
std::shared_ptr<Media::Frame> texture(const std::shared_ptr<Context>& context,
                                      const std::string& name) {
    const auto service =
        context ? std::dynamic_pointer_cast<GL::GLRenderService>(context->getRenderService())
                : nullptr;
    const auto textures = service ? service->getTextureService() : nullptr;
    return textures ? textures->getTexture(name) : nullptr;
}

}  // namespace

LoadingAnimationView::LoadingAnimationView(std::shared_ptr<Context> context,
                                           VLCore::TickClock clock)
    : BaseView(std::move(context)), m_clock(std::move(clock)) {}

LoadingAnimationView::~LoadingAnimationView() = default;

// The element is returned without being in the layer; start and showFailure add it themselves.
std::shared_ptr<AnimatedImageElement> LoadingAnimationView::makeAnimatedImage(
    const VLCore::Rect& bounds) {
    auto element = std::make_shared<AnimatedImageElement>(m_context, m_clock);
    element->setImageElement(
        getModelLayer()->createElement(static_cast<int>(ElementKind::Image), m_context));
    element->setBounds(bounds);
    return element;
}

void LoadingAnimationView::start() {
    m_animation = makeAnimatedImage(VLCore::Rect(0, 0, kAnimationSize, kAnimationSize));
    getModelLayer()->addElement(m_animation);
    // Names count from 1, so the first is "1.png". A texture that cannot be had is skipped, which
    // shortens the animation but does not stop it.
    for (int i = 1; i <= kAnimationFrames; ++i)
        if (auto frame = texture(m_context, std::to_string(i) + ".png"))
            m_animation->addFrame(std::move(frame));
}

void LoadingAnimationView::showFailure() {
    const VLCore::Rect failureBounds(0, 0, kFailureWidth, kFailureHeight);
    // Uses the same element type as the animation but gives it a single frame, so the picture
    // stands still.
    m_failure = makeAnimatedImage(failureBounds);
    if (auto frame = texture(m_context, kFailurePicture)) m_failure->addFrame(std::move(frame));
    // In the layer before the layout, so that the re-centring moves the picture too.
    getModelLayer()->addElement(m_failure);
    setBounds(failureBounds);
    // The failure picture has its own size, so the position computed for the animation no longer
    // centres it; the parent's layout applies the centre anchors to the new bounds.
    if (BaseView* parent = getParent()) parent->layoutSubviews();
}

void LoadingAnimationView::setState(int state) {
    // ImageView::draw passes kFailed on each draw of a failed picture while its loading view
    // exists. Without this return, each of those draws would ask for another frame through
    // invalidate below.
    if (state == m_state) return;
    const auto layer = getModelLayer();
    // Clears what the old state showed before the switch adds anything. The cases below remove
    // some elements a second time, so this relies on removeElement accepting one that has already
    // left the layer.
    if (m_state == kLoading || m_state == kFailed) {
        layer->removeElement(m_animation);
        if (m_failure) layer->removeElement(m_failure);
    }
    switch (state) {
        case kLoading:
            if (m_failure) layer->removeElement(m_failure);
            break;
        case kFailed:
            layer->removeElement(m_animation);
            // showFailure adds the element it makes, so only an existing one is added here.
            if (!m_failure)
                showFailure();
            else
                layer->addElement(m_failure);
            break;
        case kDone:
            layer->removeElement(m_animation);
            if (m_failure) layer->removeElement(m_failure);
            break;
        default:
            break;
    }
    // Stored last because the clean-up above needs the old state.
    m_state = state;
    invalidate(true);
}

LoadingView::LoadingView(std::shared_ptr<Context> context, VLCore::TickClock clock)
    : BaseView(std::move(context)) {
    setBackgroundColor(Color(1.0f, 1.0f, 1.0f, 0.8f));
    m_animationView = std::make_shared<LoadingAnimationView>(m_context, std::move(clock));
    m_animationView->setBounds(VLCore::Rect(0, 0, LoadingAnimationView::kAnimationSize,
                                            LoadingAnimationView::kAnimationSize));
    // The anchors tie both centres together, so layoutSubviews can centre the inner view again
    // after showFailure changes its size.
    m_animationView->addLayoutAnchor(LayoutAnchor::kCenterX, this, LayoutAnchor::kCenterX, 0, 0.0f);
    m_animationView->addLayoutAnchor(LayoutAnchor::kCenterY, this, LayoutAnchor::kCenterY, 0, 0.0f);
    addSubview(m_animationView);
    m_animationView->start();
}

LoadingView::~LoadingView() = default;

// This view stores no state; the values are those of LoadingAnimationView, which also ignores
// repeats.
void LoadingView::setState(int state) {
    m_animationView->setState(state);
}

void LoadingView::showFailure() {
    m_animationView->showFailure();
}

}  // namespace VLRender::View
