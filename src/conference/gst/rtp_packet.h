#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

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

struct picture_size {
    int width = 0;
    int height = 0;
};

// The picture size that the first packet of a VP8 key frame declares: after the RTP header (with
// its contributing sources and extension) the VP8 payload descriptor, then the frame's tag, start
// code and 14-bit width and height. Nothing for any other packet.
inline std::optional<picture_size> read_vp8_key_frame_size(const uint8_t* data, size_t size) {
    if (!read_rtp_header(data, size).valid) return std::nullopt;
    size_t at = 12 + 4 * size_t(data[0] & 0x0f);
    if (data[0] & 0x10) {
        if (size < at + 4) return std::nullopt;
        at += 4 + 4 * ((size_t(data[at + 2]) << 8) | data[at + 3]);
    }
    if (size <= at) return std::nullopt;
    const uint8_t descriptor = data[at++];
    // Only a frame's start (S set) in its first partition carries the frame's header.
    if (!(descriptor & 0x10) || (descriptor & 0x07)) return std::nullopt;
    if (descriptor & 0x80) {
        if (size <= at) return std::nullopt;
        const uint8_t extensions = data[at++];
        if (extensions & 0x80) {
            if (size <= at) return std::nullopt;
            at += (data[at] & 0x80) ? 2 : 1;
        }
        if (extensions & 0x40) ++at;
        if (extensions & 0x30) ++at;
    }
    // A key frame's tag has its lowest bit clear.
    if (size < at + 10 || (data[at] & 0x01)) return std::nullopt;
    if (data[at + 3] != 0x9d || data[at + 4] != 0x01 || data[at + 5] != 0x2a) return std::nullopt;
    return picture_size{(data[at + 6] | (data[at + 7] << 8)) & 0x3fff,
                        (data[at + 8] | (data[at + 9] << 8)) & 0x3fff};
}

}  // namespace velorin::conference::gst
