/*
 * Replays a received stroke sample by sample on the ink view of its target. step creates the
 * stroke at the begin sample, gathers points from moves, and closes or removes the stroke at end
 * or cancel. Points and the pen badge's latest position are held back during a pass and handed
 * over once at its end, so a long backlog costs one update instead of one per sample. The stroke
 * bears the action's id, which is how a repeated action is recognised.
 */
#include "core/action/drawing_executor.h"

#include "core/action/drawing_action.h"
#include "core/command/action_status_command.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "core/log/logger.h"
#include "render/view/action_status_view.h"
#include "render/view/markable_view.h"

namespace VLCore {
namespace {

// The board's logger when its level lets info lines through: ids are made into text only then.
std::shared_ptr<Log::Logger> infoLogger() {
    const auto board = getChannelBoard();
    const auto logger = board ? board->getLogger() : nullptr;
    return logger && logger->passes(Log::kLevelInfo) ? logger : nullptr;
}

void logInfo(const char* text) {
    if (const auto logger = infoLogger()) logger->info("%s", text);
}

void logActionId(const char* format, const BaseAction& action) {
    if (const auto logger = infoLogger()) logger->info(format, action.getId().str().c_str());
}

}  // namespace

bool DrawingExecutor::bind(BaseAction* action) {
    BaseExecutor::bind(action);
    logInfo("\nbase eccutor   bind action   success\n");
    // A target set beforehand is kept; the lookup by id, which also brings the view to the front
    // and turns pacing on, is then skipped.
    if (getTarget()) {
        logInfo("\nbase eccutor   bind action   success  m_target.lock()\n");
        return true;
    }
    logInfo("\nbase eccutor   bind action   fail  \n");
    return bindMarkableTarget(action->getTargetId(),
                              "\nbase eccutor   bind action   fail main screen is null \n",
                              "\nbase eccutor   bind action   fail target is null \n");
}

void DrawingExecutor::cancel() {
    // The stroke receives its held points before it leaves the view, so none remain pending for a
    // later flush.
    addPendingPoints(false);
    const auto view = getMarkableTarget();
    if (view && m_stroke) view->removeLiveStroke(m_stroke->getId());
    setState(kExecutorCancelled);
}

bool DrawingExecutor::execute() {
    const bool executed = SequencedExecutor::execute();
    // Runs whatever the pass returned: points gathered before a sample that was not yet due still
    // show now.
    addPendingPoints(false);
    postPendingMove();
    return executed;
}

void DrawingExecutor::postPendingMove() {
    if (!m_pendingMove) return;
    const DataModel::StylusPoint to = *m_pendingMove;
    // Cleared before posting, so the same move is not posted a second time by the next flush.
    m_pendingMove.reset();
    postStatus(VLRender::View::kBadgeMove, to);
}

void DrawingExecutor::addPendingPoints(bool last) {
    // An empty batch still goes through when it is the last, since that call also marks the
    // stroke's end.
    if (!m_stroke || (m_pendingPoints.empty() && !last)) return;
    m_stroke->addPoints(m_pendingPoints, last);
    m_pendingPoints.clear();
}

void DrawingExecutor::postStatus(int phase, const DataModel::StylusPoint& at) {
    // Any other phase first sends the held move, so the badge reaches its last position before it
    // ends or is cancelled. Moves are exempt, as postPendingMove itself calls this method.
    if (phase != VLRender::View::kBadgeMove) postPendingMove();
    const auto view = getMarkableTarget();
    const auto board = getChannelBoard();
    if (!view || view->getState() != VLRender::UIElement::kLive || !board) return;
    // A move that waits for its time is seen again on each pass with the same point; this keeps it
    // from posting the same badge position repeatedly.
    if (phase == m_statusPhase && at.x() == m_statusPoint.x() && at.y() == m_statusPoint.y())
        return;
    m_statusPhase = phase;
    m_statusPoint = at;
    auto command = std::make_shared<Command::ActionStatusCommand>();
    command->setView(view);
    command->setKind(VLRender::View::kBadgePen);
    command->setPhase(phase);
    command->setUser(getAction()->getSenderId());
    command->setPoint(at);
    board->postUICommand(std::move(command));
}

std::shared_ptr<DataModel::Stroke> DrawingExecutor::heldStroke() const {
    const auto view = getMarkableTarget();
    const auto layer = view ? view->getMarkableLayer() : nullptr;
    // Looks in the view's layer rather than at m_stroke, so a stroke left by an earlier action
    // object with the same id is found too.
    return layer ? layer->findStroke(getAction()->getId()) : nullptr;
}

void DrawingExecutor::begin(const SequenceData<DataModel::StylusPoint>& sample) {
    auto* action = static_cast<DrawingAction*>(getAction());
    // Points still held belong to the previous stroke and must reach it before m_stroke is
    // replaced.
    addPendingPoints(false);
    // Room for every sample present: without pacing a pass applies them all.
    m_pendingPoints.reserve(action->sampleCount());
    m_stroke = std::make_shared<DataModel::Stroke>();
    m_stroke->setPenStyle(action->getPenStyle());
    m_stroke->setPageNumber(action->getPageNo());
    // heldStroke and cancel find the stroke by this id, so it is set before the view receives the
    // stroke.
    m_stroke->setId(action->getId());
    if (const auto view = getMarkableTarget()) {
        view->addStroke(m_stroke);
        logActionId("\n drawing action  start    actionId     %s", *action);
        postStatus(VLRender::View::kBadgeShow, sample.getData());
    }
    m_pendingPoints.push_back(sample.getData());
    countApplied();
    // The first move is measured from pen-down: with a begin at 5000 and a move at 5040, a gap of
    // 40 ms makes the move due 40 ms after this call, or 24 with the lookahead.
    if (isPacing()) startClock(sample.getOccurTime());
}

bool DrawingExecutor::step(const SequenceData<DataModel::StylusPoint>& sample) {
    switch (sample.getType()) {
        case kSampleBegin:
            if (const auto held = heldStroke()) {
                // Sent again whole by a drawer whose link dropped: a finished stroke drawn twice
                // would show twice, and the start of one whose rest never came is replaced.
                if (held->isFinished()) {
                    logActionId("\n drawing action  repeated    actionId     %s", *getAction());
                    countApplied();
                    setState(kExecutorFinished);
                    finish();
                    return true;
                }
                // The unfinished stroke has the same id as the one begin is about to add, so it
                // has to go first.
                if (const auto view = getMarkableTarget()) view->withdrawStroke(held->getId());
            }
            begin(sample);
            return true;
        case kSampleMove:
            // The badge goes ahead to the point the pen reaches next.
            m_pendingMove = sample.getData();
            // Returning here leaves the sample out of the stroke and uncounted, while the badge
            // already points at it.
            if (isPacing() && !isDue(sample.getOccurTime())) return false;
            // A move before any begin belongs to no stroke: consumed without effect.
            if (m_stroke) m_pendingPoints.push_back(sample.getData());
            countApplied();
            return true;
        case kSampleEnd:
            if (m_stroke) {
                m_pendingPoints.push_back(sample.getData());
                // Completes the stroke before it is indexed, so the index is built with the final
                // point included.
                addPendingPoints(true);
                if (const auto view = getMarkableTarget()) {
                    view->indexStroke(m_stroke);
                    logActionId("\n drawing action  ending    actionId     %s", *getAction());
                }
            }
            // Posted even without a begin; postStatus itself drops it when no live view is there.
            postStatus(VLRender::View::kBadgeEnd, sample.getData());
            countApplied();
            setState(kExecutorFinished);
            finish();
            return true;
        case kSampleCancel:
            countApplied();
            setState(kExecutorCancelled);
            cancel();
            // Comes after the stroke's removal and takes any held move along first.
            postStatus(VLRender::View::kBadgeCancel, sample.getData());
            return true;
        default:
            // Unknown sample types are consumed and counted, so they cannot hold up the samples
            // behind them.
            countApplied();
            return true;
    }
}

}  // namespace VLCore
