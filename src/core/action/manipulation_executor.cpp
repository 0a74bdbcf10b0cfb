/*
 * Applies received segments to a widget in one of two ways, chosen once in bind. A widget lying
 * directly on the page has its own view as target, and its moves wait until they are due. For a
 * nested widget the target is the parent's view, which only proves that the parent is shown; step
 * then applies each segment without waiting, to the text view and model or to the child model
 * alone. Segments are absolute, so each transform replaces the one before and nothing accumulates.
 */
#include "core/action/manipulation_executor.h"

#include "core/action/manipulation_action.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/matrix4.h"
#include "render/scene/main_screen.h"
#include "render/view/office_view.h"
#include "render/view/text_view.h"
#include "render/view/widget_container_view.h"

namespace VLCore {
bool ManipulationExecutor::bind(BaseAction* action) {
    BaseExecutor::bind(action);
    // A target already set keeps the nesting and pacing chosen when it was found.
    if (getTarget()) return true;
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto page = board ? board->getCurrentPage() : nullptr;
    if (!screen || !page) return false;
    // A widget on another widget moves only with that widget's standalone view, at once.
    m_nested = action->getParentId() != page->getId();
    // A nested widget is looked up by its parent's id, and that parent is neither raised nor
    // moved.
    const auto view =
        screen->findViewById(m_nested ? action->getParentId() : action->getTargetId());
    if (!view) return false;
    if (!m_nested) {
        screen->bringViewToFront(view, false);
        enablePacing();
    }
    setTarget(view);
    return true;
}

bool ManipulationExecutor::step(const SequenceData<DataModel::MatrixData>& sample) {
    switch (sample.getType()) {
        case kSampleBegin:
            countApplied();
            // The clock starts at the begin sample's own time, so later moves fall due relative to
            // it.
            if (isPacing()) startClock(sample.getOccurTime());
            apply(sample.getData());
            return true;
        case kSampleMove:
            // Not due yet: the next pass looks again, instead of holding the thread that other
            // senders' replays share.
            if (isPacing() && !isDue(sample.getOccurTime())) return false;
            apply(sample.getData());
            countApplied();
            return true;
        case kSampleEnd:
            countApplied();
            // The state is set before apply, which reads it to decide whether a document must
            // render its page again; after apply, that request would be missed. The end sample is
            // not checked for being due.
            setState(kExecutorFinished);
            apply(sample.getData());
            finish();
            return true;
        case kSampleCancel:
            setState(kExecutorCancelled);
            cancel();
            countApplied();
            return true;
        default:
            countApplied();
            return true;
    }
}

void ManipulationExecutor::apply(const DataModel::MatrixData& segment) {
    if (m_nested) {
        if (!applyToStandaloneText(segment)) applyToChildModel(segment);
        return;
    }
    const auto view = getTarget();
    if (!view) return;
    const Matrix4 transform = ManipulationAction::placement(view->getBounds(), segment);
    view->setTransform(transform);
    // The model gets the same matrix as the view, computed from the view's bounds, so the two
    // agree.
    if (const auto model = findTarget(view->getId())) model->setTransform(transform);
    // A document that ended its move renders its page at the size it now has on the board.
    if (getState() == kExecutorFinished || getState() == kExecutorCancelled)
        if (auto* office = dynamic_cast<VLRender::View::OfficeView*>(view.get()))
            office->requestRenderCurrentPage();
}

// Needs both the parent's standalone container and a text view for the block in it; otherwise it
// returns false before changing anything, and the caller falls back to the model.
bool ManipulationExecutor::applyToStandaloneText(const DataModel::MatrixData& segment) {
    const auto board = getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto container =
        screen ? screen->getStandaloneContainer(getAction()->getParentId()) : nullptr;
    // A block of another document page has no view now: its model moves alone.
    const auto view = container ? container->findTextView(getAction()->getTargetId()) : nullptr;
    if (!view) return false;
    const auto model = view->getWidget();
    const Matrix4 placed =
        ManipulationAction::placement(model ? model->getBounds() : view->getBounds(), segment);
    // Elements 12 and 13 hold the translation; any scale or turn in the placement is dropped.
    // Bounds at (10, 20) sized 100 by 50 and a segment from (15, 20) to (115, 70) move the block
    // by (5, 0).
    const Matrix4 moved = Matrix4().translate(placed[12], placed[13], 0.0f);
    view->setTransform(moved);
    if (model) model->assignTransform(moved);
    return true;
}

// Looks the parent up on the current page for every segment and searches only its direct children.
// If the parent or child is not found, nothing changes, though step still counts the sample.
void ManipulationExecutor::applyToChildModel(const DataModel::MatrixData& segment) {
    const auto board = getChannelBoard();
    const auto page = board ? board->getCurrentPage() : nullptr;
    const auto parent = page ? page->findChild(getAction()->getParentId()) : nullptr;
    if (!parent) return;
    for (const auto& child : parent->getChildren()) {
        if (child->getId() != getAction()->getTargetId()) continue;
        child->setTransform(ManipulationAction::placement(child->getBounds(), segment));
        return;
    }
}

}  // namespace VLCore
