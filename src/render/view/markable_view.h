#pragma once

#include "core/datamodel/markable_layer.h"
#include "core/point.h"
#include "render/view/base_view.h"

#include <cstdint>

namespace VLRender {

class GridModel;

namespace GL {
class InkCache;
}

namespace Gesture {
class BaseGestureModel;
}

namespace View {

// The ink of a page or widget: shows the strokes of one markable layer and turns single touches
// into drawing (edit mode 0) or erasing (edit mode 1). Strokes of other participants arrive on
// the executor thread; the element layers, the markable layer and the grid guard themselves.
class MarkableView : public BaseView {
public:
    // A second finger may take over only from a touch that barely moved, early.
    static constexpr float kTakeoverTravel = 50.0f;
    static constexpr uint64_t kTakeoverMilliseconds = 400;
    // Cells of a page's eraser grid are at most this many units on each side.
    static constexpr int kGridCellSize = 100;

    explicit MarkableView(std::shared_ptr<Context> context);
    ~MarkableView() override;

    // The page or widget it annotates.
    const VLCore::Guid& getId() const override { return m_ownerId; }
    // The strokes in order, the finished ones at the front from the ink cache.
    void draw(const Transform& world) override;
    void onElementInvalidated(VisualElement* element, bool quiet) override;
    void onSingleTouch(Gesture::SingleTouchInfo& info) override;
    // Also remembered as the view's takeover flag.
    bool allowsGestureTakeover() override;

    void setOwnerId(const VLCore::Guid& id) { m_ownerId = id; }
    // Binds the layer and shows its strokes of this view's page, oldest first; always true.
    bool setMarkableLayer(std::shared_ptr<VLCore::DataModel::MarkableLayer> layer);
    std::shared_ptr<VLCore::DataModel::MarkableLayer> getMarkableLayer() const {
        return m_markableLayer;
    }
    // Shows one stroke (finished ones indexed for the eraser) and files it in the layer.
    void addStroke(const std::shared_ptr<VLCore::DataModel::Stroke>& stroke);
    void indexStroke(const std::shared_ptr<VLCore::DataModel::Stroke>& stroke);
    void removeLiveStroke(const VLCore::Guid& id);
    void removeStroke(const VLCore::Guid& id);
    // Takes the stroke away without counting it erased: its drawer sends it again whole.
    void withdrawStroke(const VLCore::Guid& id);
    // Takes away the strokes the board knows were erased: a page read holds those erased while it
    // was on its way, on the view it replaces.
    void dropErasedStrokes();
    // A copy of the layer's strokes, taken under its lock.
    VLCore::DataModel::MarkableLayer::StrokeMap getStrokes() const;
    std::shared_ptr<GridModel> getGridModel() const { return m_gridModel; }
    // -1 (any page) answers 0.
    int getPageNumber() const { return m_pageNumber == kAnyPage ? 0 : m_pageNumber; }
    void setPageNumber(int pageNumber) { m_pageNumber = pageNumber; }
    void setGridFromBounds(bool fromBounds) { m_gridFromBounds = fromBounds; }

    std::shared_ptr<ModelLayer> getCommittedLayer() const { return m_committedLayer; }
    std::shared_ptr<ModelLayer> getLiveLayer() const { return m_liveLayer; }
    std::shared_ptr<Gesture::BaseGestureModel> getGestureModel() const { return m_gestureModel; }
    // Empty until a layer is bound.
    const GL::InkCache* getInkCache() const { return m_inkCache.get(); }
    // Draws the colour element below the ink, the two cached as one; a page's background. Only
    // after a layer is bound; answers whether the view draws it from now on.
    bool setUnderlay(std::shared_ptr<ColorElement> underlay);

private:
    static constexpr int kAnyPage = -1;

    // The world the view comes to rest at: that of its page without the page's slide.
    Transform restingWorld(const Transform& world) const;
    void beginTouch(const Gesture::SingleTouchInfo& info);
    void updateTravel(const Gesture::SingleTouchInfo& info);
    void endTouch();
    void handleInk(Gesture::SingleTouchInfo& info);
    void handleEraser(Gesture::SingleTouchInfo& info);

    VLCore::Guid m_ownerId;
    std::shared_ptr<VLCore::DataModel::MarkableLayer> m_markableLayer;
    std::shared_ptr<ModelLayer> m_committedLayer;
    std::shared_ptr<ModelLayer> m_liveLayer;
    std::shared_ptr<ModelLayer> m_overlayLayer;
    std::unique_ptr<GL::InkCache> m_inkCache;
    std::shared_ptr<GridModel> m_gridModel;
    int m_pageNumber = kAnyPage;
    bool m_gridFromBounds = true;
    VLCore::Point m_touchTravel;
    VLCore::Point m_touchStartPoint;
    int64_t m_touchStartTime = 0;
    int64_t m_touchElapsed = 0;
    std::shared_ptr<Gesture::BaseGestureModel> m_gestureModel;
};

}  // namespace View
}  // namespace VLRender
