// Others' edits arriving as notices at a minutes panel, open or hidden, from the host link's
// hand-over to the outline laid out: new topics under one parent, appended or put first, and
// every kind of notice into outlines of growing size, and chains of topics each under the one
// before, where the time per notice should not grow.
// Run it under xvfb-run -a.
#include "bench_run.h"
#include "model/treemodel.h"
#include "service/meeting_minutes_service.h"
#include "service/minutes_link.h"
#include "view/meeting_minutes_panel.h"
#include "view/meeting_minutes_treeview.h"
#include "view/meeting_minutes_view.h"

#include <QApplication>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using mardusk::velorin::model::treemodel;
using mardusk::velorin::service::meeting_minutes_service;
using mardusk::velorin::view::meeting_minutes_view;

// The server's side of one participant: the list it asks for is the minutes with one topic, and
// notices come when the benchmark hands them over.
// `topics` topics, "o0" and on, below the topic "p".
class bench_link : public mardusk::velorin::service::minutes_link {
public:
    explicit bench_link(int topics = 0) {
        for (int topic = 0; topic < topics; ++topic) {
            const QString id = QString("o%1").arg(topic);
            m_topics.append(QJsonObject{{"nodeId", id}, {"name", id}, {"subs", QJsonArray()}});
        }
    }
    QString session_id() const override { return "S"; }
    QString node_id() const override { return "N"; }
    bool send_command(const QString&) override { return true; }
    void request_list(const QString&, reply done) override {
        const QJsonObject parent{{"nodeId", "p"}, {"name", "Plan"}, {"subs", m_topics}};
        done({{"state", true},
              {"result",
               QJsonObject{{"nodeId", "r"}, {"name", "Weekly"}, {"subs", QJsonArray{parent}}}}});
    }
    void listen(QObject*, std::function<void(QJsonObject)> receive) override {
        m_receive = std::move(receive);
    }

    std::function<void(QJsonObject)> m_receive;

private:
    QJsonArray m_topics;
};

QJsonObject notice(int action, const QString& topic, const QJsonValue& value) {
    return {{"fromSessionId", "other"},
            {"topicType", meeting_minutes_service::kMinutesTopicType},
            {"action", action},
            {"topicId", topic},
            {"actionValue", value}};
}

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
// it hidden, which leaves the model's own cost: a hidden panel is laid out when it shows.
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
        if (shown) view.outline()->doItemsLayout();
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

// range(0) topics arriving as notices, each created under the one before, into an open panel,
// then the outline expanded whole: past the kept depth the levels are left out and counted. The
// time per topic should not grow with the chain, as a search of the whole tree per notice made it.
void MinutesChainOfNotices(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto owned = std::make_unique<bench_link>();
        bench_link* link = owned.get();
        auto service = std::make_shared<meeting_minutes_service>(std::move(owned));
        auto shown_view = std::make_unique<meeting_minutes_view>(service, nullptr);
        meeting_minutes_view& view = *shown_view;
        view.resize(mardusk::velorin::view::meeting_minutes_panel::kWidth, 600);
        view.show();
        view.load();
        QApplication::processEvents();
        state.ResumeTiming();
        QString parent = "p";
        for (int topic = 0; topic < length; ++topic) {
            const QString id = QString("c%1").arg(topic);
            link->m_receive(
                notice(3, id,
                       QJsonObject{
                           {"nodeId", id}, {"name", id}, {"higherId", parent}, {"equalOrder", 0}}));
            parent = id;
            if (topic % 64 == 63) QApplication::processEvents();
        }
        QApplication::processEvents();
        view.outline()->expand_branches();
        view.outline()->doItemsLayout();
        state.PauseTiming();
        if (length > treemodel::kMaxDepth && view.tree_model()->clipped_topics() <= 0)
            state.SkipWithError("the levels past the kept depth are not counted");
        shown_view.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_topic"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * length * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("goal: per topic flat within 3x across lengths");
}
BENCHMARK(MinutesChainOfNotices)
    ->ArgName("topics")
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const int64_t length : VLBench::smoke() ? std::vector<int64_t>{2000}
                                                     : std::vector<int64_t>{2000, 16000, 80000})
            b->Arg(length);
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

enum notice_kind { create, rename, remove, move };

// The notice of the kind about the outline's topic `at` (of `topics`), made by another.
QJsonObject edit_of(notice_kind kind, int at, int serial) {
    const QString id = QString("o%1").arg(at);
    switch (kind) {
        case create: {
            const QString made = QString("n%1").arg(serial);
            return notice(
                3, made,
                QJsonObject{
                    {"nodeId", made}, {"name", made}, {"higherId", "p"}, {"equalOrder", at}});
        }
        case rename:
            return notice(5, id, QString("renamed %1").arg(serial));
        case remove:
            return notice(1, id, QJsonValue());
        case move:
            // Into the topic before it, as its last sub-topic: an indent, which adopts nothing.
            return notice(
                7, id,
                QJsonObject{
                    {"nodeId", id}, {"higherId", QString("o%1").arg(at - 1)}, {"equalOrder", 0}});
    }
    return {};
}

// range(0) notices of kind range(1) (create, rename, remove, move) into an outline of range(2)
// topics under one parent, the panel shown when range(3) is 1. Each about a different topic,
// picked at random; the time per notice should not grow with the outline. A move indents an odd
// topic into the even one before it, so the smallest outline takes half as many moves as notices:
// every size takes that many, as each indent opens a branch, and the view keeps an index per open
// branch that every later change walks. A hidden panel is not laid out: that waits for it to show.
void MinutesNoticesIntoOutline(benchmark::State& state) {
    const int notices = static_cast<int>(state.range(0));
    const auto kind = static_cast<notice_kind>(state.range(1));
    const int topics = static_cast<int>(state.range(2));
    const bool shown = state.range(3) == 1;
    const int sent = kind == move ? std::min(notices, topics) / 2 : std::min(notices, topics);
    std::mt19937 random(7);
    for (auto _ : state) {
        state.PauseTiming();
        auto owned = std::make_unique<bench_link>(topics);
        bench_link* link = owned.get();
        auto service = std::make_shared<meeting_minutes_service>(std::move(owned));
        // The view and the outline are taken down untimed: the outline's size costs that, not
        // the notices.
        auto shown_view = std::make_unique<meeting_minutes_view>(service, nullptr);
        meeting_minutes_view& view = *shown_view;
        view.resize(mardusk::velorin::view::meeting_minutes_panel::kWidth, 600);
        view.setVisible(shown);
        view.load();
        QApplication::processEvents();
        view.outline()->doItemsLayout();
        // Distinct topics, none named twice: a removed one is not removed again.
        std::vector<int> picked;
        for (int at = kind == move ? 1 : 0; at < topics; at += kind == move ? 2 : 1)
            picked.push_back(at);
        std::shuffle(picked.begin(), picked.end(), random);
        state.ResumeTiming();
        for (int at = 0; at < sent; ++at) {
            link->m_receive(edit_of(kind, picked[static_cast<size_t>(at)], at));
            if (at % 64 == 63) QApplication::processEvents();
        }
        QApplication::processEvents();
        if (shown) view.outline()->doItemsLayout();
        state.PauseTiming();
        shown_view.reset();
        service.reset();
        state.ResumeTiming();
    }
    // Microseconds per notice.
    state.counters["us_per_notice"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * sent * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(notices >= 100000 ? "goal: within a few seconds"
                                     : "goal: per notice flat within 2x across outline sizes");
}
// The brief run takes the smallest outline only.
BENCHMARK(MinutesNoticesIntoOutline)
    ->ArgNames({"notices", "kind", "topics", "shown"})
    ->ArgsProduct({{1000},
                   {create, rename, remove, move},
                   VLBench::smoke() ? std::vector<int64_t>{1000}
                                    : std::vector<int64_t>{1000, 10000, 100000},
                   {0, 1}})
    ->Apply([](benchmark::internal::Benchmark* b) {
        if (VLBench::smoke()) return;
        b->Args({100000, create, 100000, 1});
        b->Args({100000, remove, 100000, 1});
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
