/*
 * Drops quiet audio buffers at a pad: a probe hands each buffer's samples and duration to the
 * gate, whose answer lets it through or drops it.
 */
#include "conference/gst/silence_gate.h"

#include <gst/gst.h>

#include <cstdlib>

namespace velorin::conference::gst {

namespace {

GstPadProbeReturn on_buffer(GstPad*, GstPadProbeInfo* info, gpointer gate) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
    // A buffer without a valid duration counts as 0 ns, so it adds nothing to the quiet time.
    const bool pass = static_cast<silence_gate*>(gate)->pass(
        reinterpret_cast<const int16_t*>(map.data), map.size / sizeof(int16_t),
        GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
    gst_buffer_unmap(buffer, &map);
    return pass ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

}  // namespace

bool silence_gate::pass(const int16_t* samples, size_t count, uint64_t durationNs) {
    for (size_t i = 0; i < count; ++i)
        if (std::abs(static_cast<int>(samples[i])) >= kQuietPeak) {
            m_quietForNs = 0;
            return true;
        }
    // Tested before this buffer is added: with 20 ms buffers, 25 quiet ones pass and the 26th is
    // dropped.
    const bool withinHangover = m_quietForNs < kHangoverNs;
    m_quietForNs += durationNs;
    return withinHangover;
}

void silence_gate::watch(GstPad* pad) {
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &on_buffer, this, nullptr);
}

}  // namespace velorin::conference::gst
