#pragma once

#include <cstddef>
#include <cstdint>

#include <gst/gst.h>

namespace velorin::conference::gst {

// Holds the microphone's sound back from the encoder while it stays silent: once every sample
// stayed below kQuietPeak for kHangoverNs, buffers are dropped until one is louder. The encoder
// then neither encodes nor sends anything in silence (its own discontinuous transmission still
// sends a frame every 400 ms), and the others' mixers pause; the first sound goes out at once,
// and the hangover keeps the quiet ends of words.
class silence_gate {
public:
    // About -60 dBFS of 16-bit samples: below any voice, above digital and suppressed silence.
    static constexpr int kQuietPeak = 32;
    static constexpr GstClockTime kHangoverNs = 500 * GST_MSECOND;

    // Streaming thread. Whether the buffer of those signed 16-bit samples, that long, is sent.
    bool pass(const int16_t* samples, size_t count, GstClockTime duration);

    // Drops the silent buffers of signed 16-bit samples that flow into the pad; the gate must
    // outlive the pad's stream.
    void watch(GstPad* pad);

private:
    GstClockTime m_quietFor = 0;
};

}  // namespace velorin::conference::gst
