#pragma once

#include <cstddef>
#include <cstdint>

typedef struct _GstPad GstPad;

namespace velorin::conference::gst {

// Holds the microphone's sound back from the encoder while it stays silent: once every sample
// stayed below kQuietPeak for kHangoverNs, buffers are dropped until one is louder. The encoder
// then neither encodes nor sends anything in silence and the others' mixers pause; the first
// sound goes out at once, and the hangover keeps the quiet ends of words. Near silence above the
// gate is left to the encoder's own discontinuous transmission.
class silence_gate {
public:
    // About -60 dBFS of 16-bit samples: below any voice, above digital and suppressed silence.
    static constexpr int kQuietPeak = 32;
    static constexpr uint64_t kHangoverNs = 500'000'000;

    // Streaming thread. Whether the buffer of those signed 16-bit samples, that many nanoseconds
    // long, is sent.
    bool pass(const int16_t* samples, size_t count, uint64_t durationNs);

    // Drops the silent buffers of signed 16-bit samples that flow into the pad; the gate must
    // outlive the pad's stream.
    void watch(GstPad* pad);

private:
    uint64_t m_quietForNs = 0;
};

}  // namespace velorin::conference::gst
