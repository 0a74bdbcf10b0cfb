// What the meeting session's receive costs a message beyond unpacking it. A chat message carries
// a drawing action's text of about 1.3 KB with its session ids, and its dispatch only emits a
// signal nobody listens to: what is left is the session's own reading of it. Beside it, the
// unpacking alone: the frame's JSON, base64 and inflate. The session logs at the shipped level,
// which writes no information line.
#include "core/json_parse.h"
#include "session/message_codec.h"
#include "session/session.h"
#include "support/action_json.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

namespace {

namespace service = mardusk::whiteboard::service;

std::string chatFrame() {
    nlohmann::json action = VLTest::drawingJson(VLTest::kPageIdText, VLTest::kTargetIdText, false);
    for (int i = 0; i < 10; ++i)
        action["data"].push_back(VLTest::sampleText(i == 0   ? 0
                                                    : i == 9 ? 2
                                                             : 1,
                                                    "100.250000,200.750000,0.500000", 1000 + i));
    return nlohmann::json{{"messageDefine", {{"type", 11}, {"subType", 43}}},
                          {"data", service::compress_message(action.dump())}}
        .dump();
}

void SessionReceive(benchmark::State& state) {
    VLTest::TempDir dir;
    VLTest::initEngine(dir, R"({"default":{"DebugLevel":2,"OutPut":[]}})");
    service::session receiver;
    const std::string frame = chatFrame();
    for (auto _ : state) receiver.receive(frame);
}
BENCHMARK(SessionReceive)->Unit(benchmark::kMicrosecond);

void UnpackOnly(benchmark::State& state) {
    const std::string frame = chatFrame();
    std::string text;
    for (auto _ : state) {
        const nlohmann::json message = VLCore::parseJson(frame);
        service::decompress_message(message.at("data").get_ref<const std::string&>(), text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(UnpackOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
