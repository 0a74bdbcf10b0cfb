/*
 * Exercises a model layer inside a base view, with a context that is never initialised for GL. The
 * context's count of render requests is the measure of invalidation: it shows which changes travel
 * up from an element and which do not. Removal comes in two forms: a marked element stays in the
 * list until the next render, which skips and erases it, while removeElement erases at once.
 */
#include "render/model_layer.h"
#include "core/datamodel/stroke.h"
#include "core/point.h"
#include "render/context.h"
#include "render/gl/gl_model_layer.h"
#include "render/gl/gl_stroke_element.h"
#include "render/view/base_view.h"
#include "render/visual_element.h"

#include <gtest/gtest.h>

#include <functional>

using VLRender::Context;
using VLRender::Transform;
using VLRender::VisualElement;

namespace {

// Counts its renders and can run something while it draws.
class CountingElement : public VisualElement {
public:
    using VisualElement::VisualElement;
    int getType() const override { return 0; }
    void draw(const Transform&) override {
        ++draws;
        if (onDraw) onDraw();
    }
    int draws = 0;
    std::function<void()> onDraw;
};

class ModelLayerTest : public ::testing::Test {
protected:
    std::shared_ptr<CountingElement> add() {
        auto element = std::make_shared<CountingElement>(m_context);
        layer().addElement(element);
        return element;
    }
    VLRender::ModelLayer& layer() { return *m_view->getModelLayer(); }
    uint64_t requests() const { return m_context->getRenderRequestCount(); }

    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    std::shared_ptr<VLRender::View::BaseView> m_view =
        std::make_shared<VLRender::View::BaseView>(m_context);
};

}  // namespace

TEST_F(ModelLayerTest, InvalidationOfAnElementReachesTheContext) {
    auto element = add();
    EXPECT_EQ(requests(), 1u);  // adding invalidates the view
    // Only a real change asks for a redraw: the first and third of these four calls change the
    // visibility, so 1 request becomes 3.
    element->setVisible(false);
    element->setVisible(false);
    element->setVisible(true);
    element->setVisible(true);
    EXPECT_EQ(requests(), 3u);
    // It has the context but was not added to a layer, so its invalidation has no way up and the
    // count stays at 3.
    CountingElement orphan(m_context);
    orphan.invalidate(true);
    EXPECT_EQ(requests(), 3u);
}

TEST_F(ModelLayerTest, RemovedElementsAreDroppedAtTheNextRender) {
    // Rendering a layer with no elements must work too.
    layer().render(Transform());
    EXPECT_EQ(layer().elementCount(), 0u);
    auto first = add();
    auto second = add();
    // This only marks the element, so the count below is still 2 until the render.
    second->remove();
    EXPECT_EQ(layer().elementCount(), 2u);
    layer().render(Transform());
    EXPECT_EQ(second->draws, 0);
    EXPECT_EQ(layer().elementCount(), 1u);
    // Marked removed by an earlier element of the same pass: skipped and erased in that pass.
    auto third = add();
    // Elements render in the order they were added, so the mark is set before the pass reaches the
    // third.
    first->onDraw = [&] { third->remove(); };
    layer().render(Transform());
    EXPECT_EQ(third->draws, 0);
    EXPECT_EQ(layer().elementCount(), 1u);
}

TEST_F(ModelLayerTest, AnElementAddedTwiceRendersTwiceAndIsRemovedWhole) {
    auto element = add();
    // The layer does not look for duplicates: the same element now stands in the list twice and
    // draws twice per pass.
    layer().addElement(element);
    layer().render(Transform());
    EXPECT_EQ(element->draws, 2);
    const uint64_t before = requests();
    // One call takes out both entries, and unlike removal by id it makes no render request.
    EXPECT_TRUE(layer().removeElement(element));
    EXPECT_EQ(layer().elementCount(), 0u);
    EXPECT_EQ(requests(), before);
}

TEST_F(ModelLayerTest, RemoveByIdMarksTheFirstStrokeElementOfThatStroke) {
    auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
    stroke->setId(VLCore::newGuid());
    std::shared_ptr<VisualElement> strokeElements[2];
    // Two elements are bound to the same stroke, to show that one removal by id touches only one
    // of them.
    for (auto& element : strokeElements) {
        element = layer().createElement(4, m_context);
        ASSERT_NE(element, nullptr);
        element->bindModel(stroke);
        layer().addElement(element);
    }
    auto other = add();
    const uint64_t before = requests();
    // An id that no element carries changes nothing and asks for no redraw.
    layer().removeElementById(VLCore::newGuid());
    EXPECT_EQ(requests(), before);
    layer().removeElementById(stroke->getId());
    EXPECT_EQ(strokeElements[0]->getState(), VLRender::UIElement::kRemoved);
    EXPECT_EQ(strokeElements[1]->getState(), VLRender::UIElement::kLive);
    // Marking the match makes exactly one request, which brings on the render that erases it. Of
    // the three elements, the second stroke element and the other one remain.
    EXPECT_EQ(requests(), before + 1);
    layer().render(Transform());
    EXPECT_EQ(layer().elementCount(), 2u);
}

TEST_F(ModelLayerTest, CreatesOnlyKindsItHasClassesFor) {
    // Kinds without a class give null, negative ones included, so callers have to check the
    // result.
    for (int kind : {-1, 2, 3, 5, 9, 11})
        EXPECT_EQ(layer().createElement(kind, m_context), nullptr);
    // The kind asked for comes back as the element's type. Creating does not add: the layer stays
    // empty until addElement is called.
    EXPECT_EQ(layer().createElement(4, m_context)->getType(), 4);
    EXPECT_EQ(layer().elementCount(), 0u);
}

TEST_F(ModelLayerTest, BoundsReachChildLayersAndElements) {
    auto element = add();
    auto child = layer().addLayer();
    auto nested = std::make_shared<CountingElement>(m_context);
    child->addElement(nested);
    // Bounds set on the layer replace those of its own elements and go down through the child
    // layer to the nested one.
    layer().setBounds(VLCore::Rect(1, 2, 3, 4));
    EXPECT_EQ(element->getBounds(), VLCore::Rect(1, 2, 3, 4));
    EXPECT_EQ(nested->getBounds(), VLCore::Rect(1, 2, 3, 4));
    layer().render(Transform());
    EXPECT_EQ(nested->draws, 1);
}

TEST_F(ModelLayerTest, ElementsRenderAtTheirParentsTransformAndHitStrictlyInside) {
    auto element = add();
    Transform parent;
    parent.translate(100, 0);
    layer().render(parent);
    // The matrix is stored by columns, so index 12 is the shift in x: the parent's 100 plus
    // nothing from the element.
    EXPECT_EQ(element->getWorldTransform().getMatrix()[12], 100.0f);
    EXPECT_FALSE(element->hitTest(VLCore::Point(105, 5)));  // no bounds yet
    // Hit tests take world coordinates and use the transform kept from the last render, so the box
    // now spans x 100 to 110. The edges at 100 and 110 miss, and 101 hits.
    element->setBounds(VLCore::Rect(0, 0, 10, 10));
    EXPECT_FALSE(element->hitTest(VLCore::Point(100, 5)));
    EXPECT_FALSE(element->hitTest(VLCore::Point(110, 5)));
    EXPECT_TRUE(element->hitTest(VLCore::Point(101, 5)));
}
