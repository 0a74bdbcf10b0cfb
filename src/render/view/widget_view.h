#pragma once

#include "core/command/page_nav_state.h"
#include "render/gesture/scale_gesture_detector.h"
#include "render/view/base_view.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace VLCore {
class ManipulationAction;
class Matrix4;
namespace DataModel {
class BaseWidget;
class MarkableLayer;
}  // namespace DataModel
}  // namespace VLCore

namespace VLRender {

namespace Gesture {
class ManipulationGestureModel;
}

namespace View {

class LoadingView;

// What a widget view shows; it chooses the pop-up buttons and the application's single-view
// tool bar. There is no kind 2.
enum WidgetKind : int {
    kWidgetOffice = 0,
    kWidgetImage = 1,
    kWidgetVideo = 3,
    kWidgetText = 4,
};

// The view of one widget of a board page: bound to the widget's model, with the annotation view
// laid over it, a loading view while its content comes, the standalone mode in which the
// application shows it alone, and the two-finger move and scale that keep it on the board. A
// change of its own transform (buttons, pinch, drag) reaches the others through syncTransform.
// GUI (render) thread only.
class WidgetView : public BaseView {
public:
    // The single-view tool bar's codes handed to the application by image and text widgets.
    static const std::vector<int> kDefaultBarActions;
    // Below this on-board extent (either side) a released widget drops to half scale.
    static constexpr float kMinExtent = 150.0f;
    static constexpr float kMinScale = 0.5f;
    // A pinch of a document or video never leaves it more than this many times its size.
    static constexpr float kMaxPinchScale = 5.0f;
    // Widgets sit this far below their bounds' origin (bounds (0, 80, w, h)): the vertical
    // margin of the fit, times the x scale.
    static constexpr float kTopMargin = 80.0f;

    explicit WidgetView(std::shared_ptr<Context> context);
    ~WidgetView() override;

    // Takes the widget's id, bounds and transform; subclasses call it first.
    virtual bool bindWidget(std::shared_ptr<VLCore::DataModel::BaseWidget> widget);
    // Asks the main screen to show this view alone and tells the application at once.
    virtual void enterStandalone();
    virtual void exitStandalone();
    virtual void setMenuEnabled(bool enabled) { m_menuEnabled = enabled; }
    virtual std::shared_ptr<VLCore::DataModel::BaseWidget> getWidget() const { return nullptr; }
    virtual VLCore::Command::PageNavState getMenuInfo() const { return {}; }
    // A tap on the widget on a menu screen: a text block opens the application's editor, any
    // other widget enters or leaves standalone mode.
    virtual void onMenuButton();
    virtual int getWidgetKind() const = 0;
    virtual std::string getResourcePath() const { return std::string(); }
    virtual std::string getResourceId() const { return std::string(); }
    virtual std::string getResourceName() const { return std::string(); }

    std::shared_ptr<MarkableView> getMarkableView() const override { return m_annotationView; }
    // Two fingers move, scale and turn the widget; the release keeps it on the board.
    void onManipulation(Gesture::ManipulationInfo& info) override;
    bool isBeingMoved() const { return m_manipulationModel != nullptr; }

    // Reports a transform change the view made itself: 0 begin, 1 move, 2 (and 3) end of one
    // manipulation action carrying the world transform of the last render.
    void syncTransform(int phase);
    // One button step of scaling: x and y scale by the factor and the widget moves up by the bar
    // height times the change of its x scale, in the local transform and in the world transform
    // of the last render alike, so that the synchronisation that follows carries the step.
    void scaleStep(double factor);
    // The local and the last world transform become the identity.
    void resetTransform();

    // Keeps a released widget's size sane and its drawn area on the board: under kMinExtent
    // on either side it drops to half scale; with capScale (pinch end of documents and video)
    // more than kMaxPinchScale times its size gives that scale; then it is moved so that it
    // lies on the board, or covers it where it is larger.
    static void fitToBoard(VLCore::Matrix4& m, const VLCore::Rect& bounds, int boardWidth,
                           int boardHeight, bool capScale);

    bool isStandalone() const { return m_standalone; }
    // The screen closed the widget scene by another road (page change, delete, live close):
    // the next menu tap opens it again instead of asking to close a scene that is gone.
    void standaloneClosed() { m_standalone = false; }
    bool isMenuEnabled() const { return m_menuEnabled; }
    // Off, the page's handles do not select the view (zoom view, a widget shown alone). Set by
    // the GUI thread and by the executor thread when a received widget joins the page.
    void setHandlesEnabled(bool enabled) { m_handlesEnabled = enabled; }
    bool areHandlesEnabled() const { return m_handlesEnabled; }
    const std::vector<int>& getBarActions() const { return m_barActions; }
    std::shared_ptr<LoadingView> getLoadingView() const { return m_loadingView; }
    ScaleGestureDetector& getScaleDetector() { return m_scaleDetector; }

protected:
    void createLoadingView();
    // Drops the loading view once the content shows.
    void removeLoadingView();
    void createMarkableView();
    void attachMarkableLayer(std::shared_ptr<VLCore::DataModel::MarkableLayer> layer);
    // Applies fitToBoard to the local transform with the board's size.
    void fitToBoard(bool capScale);
    // Documents and video scale and move with a pinch of the scale detector instead of the
    // manipulation gesture model.
    void bindPinchHandlers();
    // Called after a pinch ended and was fitted; documents render their page again.
    virtual void onPinchFinished() {}

    std::vector<int> m_barActions = kDefaultBarActions;

private:
    bool onPinchBegin(ScaleGestureDetector& detector);
    bool onPinchScale(ScaleGestureDetector& detector);
    void onPinchEnd(ScaleGestureDetector& detector);
    std::shared_ptr<WidgetView> sharedWidgetView() {
        return std::static_pointer_cast<WidgetView>(shared_from_this());
    }

    float m_lastFocusX = 0.0f;
    float m_lastFocusY = 0.0f;
    ScaleGestureDetector m_scaleDetector;
    std::shared_ptr<MarkableView> m_annotationView;
    bool m_standalone = false;
    bool m_menuEnabled = false;
    std::atomic<bool> m_handlesEnabled{true};
    std::shared_ptr<LoadingView> m_loadingView;
    std::shared_ptr<VLCore::ManipulationAction> m_transformAction;
    std::shared_ptr<Gesture::ManipulationGestureModel> m_manipulationModel;
};

}  // namespace View
}  // namespace VLRender
