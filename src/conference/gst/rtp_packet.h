#pragma once

#include <cstddef>
#include <cstdint>

namespace velorin::conference::gst {

// The payload types the engine sends: VP8 video and Opus audio.
constexpr int kVideoPayloadType = 96;
constexpr int kAudioPayloadType = 111;

// What the relay and the engine read of an RTP packet: the sender (its SSRC is the sender's uid)
// and the kind. Anything else on the media socket is a control message.
struct rtp_header {
    bool valid = false;
    int payload_type = 0;
    uint32_t ssrc = 0;
};

inline rtp_header read_rtp_header(const uint8_t* data, size_t size) {
    rtp_header header;
    // Version 2 in the two top bits of the first byte; a fixed header of 12 bytes.
    if (size < 12 || (data[0] >> 6) != 2) return header;
    header.valid = true;
    header.payload_type = data[1] & 0x7f;
    header.ssrc = (uint32_t(data[8]) << 24) | (uint32_t(data[9]) << 16) |
                  (uint32_t(data[10]) << 8) | uint32_t(data[11]);
    return header;
}

}  // namespace velorin::conference::gst
