// Replay throughput of received strokes: each message text goes through the remote chain (JSON,
// then the action), the action hub and the drawing executor onto a page's ink view. Pacing is
// off: every sample present is applied in the pass that reaches it.
#include "core/action/base_action.h"
#include "core/action/base_executor.h"
#include "core/datamodel/page.h"
#include "core/hub/action_executor_pool.h"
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
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/ink_view_fixture.h"

#include <benchmark/benchmark.h>

using namespace VLCore;
using nlohmann::json;

namespace {

constexpr int kStrokesPerBatch = 100;
constexpr int kSamplesPerStroke = 10;

// Stands in for the main screen's view lookup: gives each received action the bench's view.
class TargetFilter : public BaseFilter {
public:
    void setView(std::shared_ptr<VLRender::View::MarkableView> view) { m_view = std::move(view); }

    bool process(BaseData* data) override {
        const auto action = static_cast<ActionData&>(*data).getAction();
        if (const auto& executor = action->getExecutor()) executor->setTarget(m_view);
        return BaseFilter::process(data);
    }
    int inputType() const override { return kDataAction; }
    int outputType() const override { return kDataAction; }

private:
    std::shared_ptr<VLRender::View::MarkableView> m_view;
};

// Whole strokes of one sender, each in one message, all samples at the same time.
std::vector<std::string> strokeMessages() {
    std::vector<std::string> messages;
    for (int stroke = 0; stroke < kStrokesPerBatch; ++stroke) {
        json message = VLTest::drawingJson(VLTest::idText(stroke + 1), VLTest::idText(999), false);
        for (int i = 0; i < kSamplesPerStroke; ++i) {
            const int type = i == 0 ? 0 : i == kSamplesPerStroke - 1 ? 2 : 1;
            message["data"].push_back(VLTest::sampleText(
                type, "100.000000," + std::to_string(100 + 5 * i) + ".000000,0.500000", 1000));
        }
        messages.push_back(message.dump());
    }
    return messages;
}

void ReplayReceivedStrokes(benchmark::State& state) {
    VLTest::TempDir dir;
    VLTest::initEngine(dir, R"({"default":{"DebugLevel":3,"OutPut":[]}})");
    const auto page = std::make_shared<DataModel::Page>();
    page->fromJson(JsonData(VLTest::pageJson(VLTest::idText(1))));
    getChannelBoard()->setCurrentPage(page);

    const auto hub = std::make_shared<ActionHub>();
    const auto first = std::make_shared<JsonFilter>(JsonData(json{{"name", "json"}}));
    const auto remote = std::make_shared<RemoteActionFilter>(JsonData(json{{"name", "remote"}}));
    const auto target = std::make_shared<TargetFilter>();
    first->setNext(remote);
    remote->setNext(target);
    target->setNext(hub);
    ActionExecutorPool pool;
    pool.bind(hub);
    const auto pipe = hub->findPipe(VLTest::idText(999), true);
    const auto messages = strokeMessages();

    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_shared<DataModel::Page>();
        fresh->fromJson(JsonData(VLTest::pageJson(VLTest::idText(1))));
        target->setView(VLTest::inkView(fresh, std::make_shared<VLRender::Context>()));
        state.ResumeTiming();
        for (const std::string& text : messages) {
            StringData data(text.c_str());
            first->process(&data);
        }
        while (pipe->size() > 0) pool.pass();
    }
    state.counters["messages_per_s"] = benchmark::Counter(
        double(state.iterations()) * kStrokesPerBatch, benchmark::Counter::kIsRate);
    state.counters["samples_per_s"] =
        benchmark::Counter(double(state.iterations()) * kStrokesPerBatch * kSamplesPerStroke,
                           benchmark::Counter::kIsRate);
    getChannelBoard()->setCurrentPage(nullptr);
}
BENCHMARK(ReplayReceivedStrokes)->Unit(benchmark::kMillisecond);

}  // namespace
