/*
 * Takes message texts through a linked chain of filters into an action hub, from which an executor
 * pool draws them on an ink view. receive runs the chain on the calling thread, and the filter
 * defined here gives the current view to each action that has an executor. Drawing comes later, in
 * execute or on the pool's worker, and the size of the sender's pipe shows how much is left.
 */
#include "receiving_board.h"

#include "core/action/base_action.h"
#include "core/action/base_executor.h"
#include "core/datamodel/page.h"
#include "core/hub/action_hub.h"
#include "core/hub/action_pipe.h"
#include "core/hub/channel_board.h"
#include "core/json_data.h"
#include "core/pipeline/action_data.h"
#include "core/pipeline/json_filter.h"
#include "core/pipeline/remote_action_filter.h"
#include "core/pipeline/string_data.h"
#include "render/context.h"
#include "render/view/markable_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/ink_view_fixture.h"

namespace VLBench {

using namespace VLCore;
using nlohmann::json;

// Stands in for the main screen's view lookup: gives each received action the bench's view.
class TargetFilter : public BaseFilter {
public:
    explicit TargetFilter(bool paced) : m_paced(paced) {}

    void setView(std::shared_ptr<VLRender::View::MarkableView> view) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_view = std::move(view);
    }

    // The target is set before the action is passed on, because once it is in the hub the pool's
    // worker may take it up. An action without an executor goes through unchanged.
    bool process(BaseData* data) override {
        const auto action = static_cast<ActionData&>(*data).getAction();
        if (const auto& executor = action->getExecutor()) {
            std::lock_guard<std::mutex> guard(m_lock);
            executor->setTarget(m_view);
            if (m_paced) executor->enablePacing();
        }
        return BaseFilter::process(data);
    }
    int inputType() const override { return kDataAction; }
    int outputType() const override { return kDataAction; }

private:
    const bool m_paced;
    std::mutex m_lock;
    std::shared_ptr<VLRender::View::MarkableView> m_view;
};

namespace {

std::shared_ptr<DataModel::Page> emptyPage() {
    const auto page = std::make_shared<DataModel::Page>();
    page->fromJson(JsonData(VLTest::pageJson(VLTest::idText(1))));
    return page;
}

}  // namespace

ReceivingBoard::ReceivingBoard(const std::string& sender, bool paced)
    : m_hub(std::make_shared<ActionHub>()),
      m_first(std::make_shared<JsonFilter>(JsonData(json{{"name", "json"}}))),
      m_target(std::make_shared<TargetFilter>(paced)) {
    VLTest::initEngine(m_dir, R"({"default":{"DebugLevel":3,"OutPut":[]}})");
    getChannelBoard()->setCurrentPage(emptyPage());
    const auto remote = std::make_shared<RemoteActionFilter>(JsonData(json{{"name", "remote"}}));
    m_first->setNext(remote);
    remote->setNext(m_target);
    m_target->setNext(m_hub);
    m_pool.bind(m_hub);
    // Fetched before any message arrives, so that pending and execute have a pipe to read from the
    // start.
    m_pipe = m_hub->findPipe(sender, true);
    freshView();
}

ReceivingBoard::~ReceivingBoard() {
    // The pool stops first, so that no worker is still drawing when the page is taken away.
    m_pool.stop();
    getChannelBoard()->setCurrentPage(nullptr);
}

void ReceivingBoard::freshView() {
    // What the GUI thread would have run and dropped by now: the badges of the strokes drawn.
    getChannelBoard()->clearUICommands();
    // Only actions received from here on get this view; those already through the filter are not
    // redirected.
    m_target->setView(VLTest::inkView(emptyPage(), std::make_shared<VLRender::Context>()));
}

void ReceivingBoard::receive(const std::string& text) {
    StringData data(text.c_str());
    m_first->process(&data);
}

// One pass need not empty the pipe, hence the loop. Other senders' actions are not waited for.
void ReceivingBoard::execute() {
    while (m_pipe->size() > 0) m_pool.pass();
}

void ReceivingBoard::startWorker() {
    m_pool.start();
}

size_t ReceivingBoard::pending() const {
    return m_pipe->size();
}

}  // namespace VLBench
