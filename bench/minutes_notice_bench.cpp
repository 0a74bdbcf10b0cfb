// Others' new topics arriving as notices at a minutes panel, open or hidden: every topic created
// under one parent, appended or put first, from the host link's hand-over to the outline laid
// out. Run it under xvfb-run -a.
#include "bench_run.h"
#include "service/meeting_minutes_service.h"
#include "service/minutes_link.h"
#include "view/meeting_minutes_panel.h"
#include "view/meeting_minutes_treeview.h"
#include "view/meeting_minutes_view.h"

#include <QApplication>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using mardusk::velorin::service::meeting_minutes_service;
using mardusk::velorin::view::meeting_minutes_view;

// The server's side of one participant: the list it asks for is the minutes with one topic, and
// notices come when the benchmark hands them over.
class bench_link : public mardusk::velorin::service::minutes_link {
public:
    QString session_id() const override { return "S"; }
    QString node_id() const override { return "N"; }
    bool send_command(const QString&) override { return true; }
    void request_list(const QString&, reply done) override {
        const QJsonObject parent{{"nodeId", "p"}, {"name", "Plan"}, {"subs", QJsonArray()}};
        done({{"state", true},
              {"result",
               QJsonObject{{"nodeId", "r"}, {"name", "Weekly"}, {"subs", QJsonArray{parent}}}}});
    }
    void listen(QObject*, std::function<void(QJsonObject)> receive) override {
        m_receive = std::move(receive);
    }

    std::function<void(QJsonObject)> m_receive;
};

QJsonObject created(int topic, int order) {
    const QString id = QString("t%1").arg(topic);
    return {{"fromSessionId", "other"},
            {"topicType", meeting_minutes_service::kMinutesTopicType},
            {"action", 3},
            {"topicId", id},
            {"actionValue",
             QJsonObject{{"nodeId", id}, {"name", id}, {"higherId", "p"}, {"equalOrder", order}}}};
}

// range(0) topics; range(1) 1 puts each first, 0 appends it; range(2) 1 shows the panel, 0 keeps
// it hidden, which leaves the model's own cost.
void MinutesCreateNotices(benchmark::State& state) {
    const int topics = static_cast<int>(state.range(0));
    const bool first = state.range(1) == 1;
    const bool shown = state.range(2) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto owned = std::make_unique<bench_link>();
        bench_link* link = owned.get();
        auto service = std::make_shared<meeting_minutes_service>(std::move(owned));
        meeting_minutes_view view(service, nullptr);
        view.resize(mardusk::velorin::view::meeting_minutes_panel::kWidth, 600);
        view.setVisible(shown);
        view.load();
        QApplication::processEvents();
        state.ResumeTiming();
        for (int topic = 0; topic < topics; ++topic) {
            link->m_receive(created(topic, first ? 0 : topic));
            // The event loop runs between frames of the host link now and then.
            if (topic % 64 == 63) QApplication::processEvents();
        }
        QApplication::processEvents();
        view.outline()->doItemsLayout();
        state.PauseTiming();
        if (view.tree_model()->rowCount(view.tree_model()->index(0, 0)) != topics)
            state.SkipWithError("not every topic shows");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * topics);
}
BENCHMARK(MinutesCreateNotices)
    ->ArgNames({"topics", "first", "shown"})
    ->ArgsProduct({VLBench::smoke() ? std::vector<int64_t>{1000}
                                    : std::vector<int64_t>{10000, 100000},
                   {0, 1},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
