#pragma once

#include "core/rect.h"
#include "render/transform.h"
#include "render/view/base_view.h"

#include <memory>

namespace VLRender {

class ZoomRectModel;

namespace Scene {
class BaseScene;
}

namespace View {

// The zoom rectangle laid over a scene while the board drives an assistant screen: the board
// outside it is darkened, a drag moves it (scrolling the scene near the bottom edge) and the
// board's area navigation steps it across the board like a reading frame. The assistant
// screen's zoom scene shows the scene through it. GUI thread only.
class SceneZoomView : public BaseView {
public:
    // A column step leaves a tenth of the rectangle's width overlapping; a row step leaves
    // 0.4 of its height between rows.
    static constexpr double kColumnStep = 0.9;
    static constexpr double kRowStep = 1.4;
    // Board units the scene scrolls per drag event while the rectangle is at the bottom band.
    static constexpr float kScrollStep = 8.0f;

    explicit SceneZoomView(std::shared_ptr<Context> context);

    void setBoardRect(const VLCore::Rect& rect) { m_boardRect = rect; }
    // The scene that shows the view (not owned): its camera scrolls and maps the rectangle.
    void setScene(Scene::BaseScene* scene) { m_scene = scene; }

    // On along the row, to its right edge, then to the start of the next row.
    void moveForward();
    // Back along the row, to its left edge, to the right end of the row above, to the corner.
    void moveBackward();
    void moveToNextLine();
    // Sizes the rectangle for the board's current zoom scale; its place stays.
    void reset(float zoomScale);
    // Board to assistant viewport: the rectangle's area fills the viewport (width, height).
    Transform& getZoomTransform(const int viewport[2]);
    // Centres the rectangle under the finger, kept on the board.
    void onSingleTouch(Gesture::SingleTouchInfo& info) override;

    // The rectangle's place on the board.
    VLCore::Rect getZoomRect() const;
    std::shared_ptr<ZoomRectModel> getZoomRectModel() const { return m_zoomRect; }

private:
    // The rectangle's size from the assistant screen and the board's zoom scale, the covered
    // area and its colour.
    void sizeRect();
    void moveBy(double dx, double dy);

    std::shared_ptr<ZoomRectModel> m_zoomRect;
    VLCore::Rect m_boardRect;
    Scene::BaseScene* m_scene = nullptr;
    Transform m_zoomTransform;
    float m_lastTouchY = 0.0f;
};

}  // namespace View
}  // namespace VLRender
