// Replay throughput of received strokes: each message text goes through the remote chain (JSON,
// then the action), the action hub and the drawing executor onto a page's ink view. Pacing is
// off: every sample present is applied in the pass that reaches it. Beside it, the same messages
// as the session receives them (packed), one at a time from the packed text into the stroke,
// against the bare floor of any reader: base64, inflate and one JSON parse.
#include "receiving_board.h"

#include "core/number_text.h"
#include "session/message_codec.h"
#include "support/action_json.h"
#include "support/board_json.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <array>

using namespace VLCore;
using nlohmann::json;

namespace {

constexpr int kStrokesPerBatch = 100;
constexpr int kSamplesPerStroke = 10;

// Whole strokes of one sender, each in one message, all samples at the same time; the points
// wander with six decimals as a pen's do.
std::vector<std::string> strokeMessages() {
    std::vector<std::string> messages;
    for (int stroke = 0; stroke < kStrokesPerBatch; ++stroke) {
        json message = VLTest::drawingJson(VLTest::idText(stroke + 1), VLTest::idText(999), false);
        for (int i = 0; i < kSamplesPerStroke; ++i) {
            const int type = i == 0 ? 0 : i == kSamplesPerStroke - 1 ? 2 : 1;
            const std::string point = formatFloat(100.25f + 3.5f * i + stroke) + "," +
                                      formatFloat(200.75f + 1.25f * i) + "," +
                                      formatFloat(0.5f + 0.01f * i);
            message["data"].push_back(VLTest::sampleText(type, point, 1000));
        }
        messages.push_back(message.dump());
    }
    return messages;
}

std::vector<std::string> packedStrokeMessages() {
    std::vector<std::string> packed;
    for (const std::string& text : strokeMessages())
        packed.push_back(mardusk::whiteboard::service::compress_message(text));
    return packed;
}

// Rates per wall second; the time per message is the benchmark's own.
void countMessages(benchmark::State& state, int64_t messages) {
    state.counters["messages_per_s"] =
        benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
    state.counters["samples_per_s"] =
        benchmark::Counter(double(messages) * kSamplesPerStroke, benchmark::Counter::kIsRate);
}

void ReplayReceivedStrokes(benchmark::State& state) {
    VLBench::ReceivingBoard board(VLTest::idText(999), false);
    const auto messages = strokeMessages();
    for (auto _ : state) {
        state.PauseTiming();
        board.freshView();
        state.ResumeTiming();
        for (const std::string& text : messages) board.receive(text);
        board.execute();
    }
    countMessages(state, state.iterations() * kStrokesPerBatch);
}
BENCHMARK(ReplayReceivedStrokes)->Unit(benchmark::kMillisecond)->UseRealTime();

// One message at a time, as the session hands them over: its packed text inflated, through the
// chain and the hub, executed into its stroke before the next one is read.
void ReceivedInkRoad(benchmark::State& state) {
    VLBench::ReceivingBoard board(VLTest::idText(999), false);
    const auto packed = packedStrokeMessages();
    // The receiver keeps its text's memory from message to message, as the session does.
    std::string text;
    size_t next = packed.size();
    for (auto _ : state) {
        if (next == packed.size()) {
            state.PauseTiming();
            board.freshView();
            next = 0;
            state.ResumeTiming();
        }
        mardusk::whiteboard::service::decompress_message(packed[next++], text);
        board.receive(text);
        board.execute();
    }
    countMessages(state, state.iterations());
}
BENCHMARK(ReceivedInkRoad)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The least any reader of the message does: base64 and zlib without a stream library, into
// buffers kept from message to message, then one JSON document.
class BareDecoder {
public:
    BareDecoder() { inflateInit2(&m_zlib, 16 + MAX_WBITS); }
    ~BareDecoder() { inflateEnd(&m_zlib); }

    const json& decode(const std::string& packed) {
        base64(packed);
        constexpr size_t kLengthPrefix = 4;
        const uint32_t length = uint32_t(m_bytes[0]) | uint32_t(m_bytes[1]) << 8 |
                                uint32_t(m_bytes[2]) << 16 | uint32_t(m_bytes[3]) << 24;
        m_text.resize(length);
        inflateReset(&m_zlib);
        m_zlib.next_in = m_bytes.data() + kLengthPrefix;
        m_zlib.avail_in = uInt(m_bytes.size() - kLengthPrefix);
        m_zlib.next_out = reinterpret_cast<Bytef*>(m_text.data());
        m_zlib.avail_out = uInt(m_text.size());
        inflate(&m_zlib, Z_FINISH);
        m_document = json::parse(m_text);
        return m_document;
    }

private:
    void base64(const std::string& text) {
        static const auto kValues = [] {
            std::array<uint8_t, 256> values{};
            const char alphabet[] =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            for (int i = 0; i < 64; ++i) values[uint8_t(alphabet[i])] = uint8_t(i);
            return values;
        }();
        m_bytes.clear();
        uint32_t bits = 0;
        int count = 0;
        for (const char c : text) {
            if (c == '=') break;
            bits = bits << 6 | kValues[uint8_t(c)];
            if ((count += 6) >= 8) m_bytes.push_back(uint8_t(bits >> (count -= 8)));
        }
    }

    z_stream m_zlib{};
    std::vector<uint8_t> m_bytes;
    std::string m_text;
    json m_document;
};

void ReceivedInkFloor(benchmark::State& state) {
    const auto packed = packedStrokeMessages();
    BareDecoder decoder;
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decoder.decode(packed[next]).size());
        next = (next + 1) % packed.size();
    }
    countMessages(state, state.iterations());
}
BENCHMARK(ReceivedInkFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
