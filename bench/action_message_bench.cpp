// What one batch of a stroke costs on its way out to the session and back in from it.
#include "core/action/drawing_action.h"
#include "core/datamodel/stylus_point.h"
#include "session/message_codec.h"

#include <benchmark/benchmark.h>

using namespace VLCore;
using mardusk::whiteboard::service::compress_message;
using mardusk::whiteboard::service::decompress_message;

namespace {

// Both the number of samples appended to the stroke and the count passed to writeSamples, so the
// message carries the whole stroke.
constexpr int kBatch = 10;

std::shared_ptr<DrawingAction> tenSampleStroke() {
    auto stroke = std::make_shared<DrawingAction>();
    stroke->setId(newGuid());
    stroke->setSenderId(newGuid());
    stroke->setSessionId(newGuid());
    stroke->setPageId(newGuid());
    stroke->setTargetId(newGuid());
    stroke->setMeetingId("meeting-0001");
    for (int i = 0; i < kBatch; ++i) {
        // Positions advance by a fixed step, so every run encodes the same path: sample 0 is at
        // (100.25, 200.75) and sample 9 at (131.75, 212).
        const DataModel::StylusPoint point(100.25f + i * 3.5f, 200.75f + i * 1.25f, 0.5f);
        // Only the first sample is given 0, the other nine 1; the last argument grows by 8 a
        // sample, ending at 1765600000072.
        stroke->appendSample(
            SequenceData<DataModel::StylusPoint>(i == 0 ? 0 : 1, point, 1765600000000 + i * 8));
    }
    return stroke;
}

// The first message of a stroke, as its sender writes it.
std::string firstMessage(DrawingAction& stroke) {
    JsonData message;
    stroke.writeHeader(message);
    message.value()["hasMoreData"] = true;
    stroke.writeSamples(0, kBatch, message);
    return message.toString();
}

// Each pass times building the JSON, turning it into text and compressing it; the stroke itself is
// made once, outside the loop.
void EncodeDrawingMessage(benchmark::State& state) {
    const auto stroke = tenSampleStroke();
    size_t packedSize = 0;
    for (auto _ : state) {
        const std::string packed = compress_message(firstMessage(*stroke));
        packedSize = packed.size();
        benchmark::DoNotOptimize(packed.data());
    }
    // Serialised once more after the loop, so measuring the uncompressed size adds nothing to the
    // timed passes.
    state.counters["message_bytes"] = double(firstMessage(*stroke).size());
    state.counters["packed_bytes"] = double(packedSize);
}
BENCHMARK(EncodeDrawingMessage);

void DecodeDrawingMessage(benchmark::State& state) {
    const auto stroke = tenSampleStroke();
    const std::string packed = compress_message(firstMessage(*stroke));
    for (auto _ : state) {
        // A fresh action for each pass, so its construction and destruction are timed along with
        // decompressing, parsing and reading the fields.
        DrawingAction received;
        received.fromJson(JsonData(nlohmann::json::parse(decompress_message(packed))));
        benchmark::DoNotOptimize(received.sampleCount());
    }
}
BENCHMARK(DecodeDrawingMessage);

}  // namespace
