#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velorin::conference::gst {

// The payload types the engine sends: VP8 video and Opus audio.
constexpr int kVideoPayloadType = 96;
constexpr int kAudioPayloadType = 111;

// What the relay and the engine read of an RTP packet: the sender (its SSRC is the sender's uid)
// and the kind. Anything else on the media socket is RTCP feedback or a control message.
struct rtp_header {
    bool valid = false;
    int payload_type = 0;
    uint32_t ssrc = 0;
};

inline uint32_t read_u32(const uint8_t* at) {
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) |
           uint32_t(at[3]);
}

// RTCP's packet types (200 to 204 reports, 205 and 206 feedback) share the second byte with RTP's
// marker bit and payload type; ours (96 and 111) never fall among them, marked or not.
inline bool is_rtcp(const uint8_t* data, size_t size) {
    return size >= 8 && (data[0] >> 6) == 2 && data[1] >= 192 && data[1] <= 223;
}

inline rtp_header read_rtp_header(const uint8_t* data, size_t size) {
    rtp_header header;
    // Version 2 in the two top bits of the first byte; a fixed header of 12 bytes.
    if (size < 12 || (data[0] >> 6) != 2 || is_rtcp(data, size)) return header;
    header.valid = true;
    header.payload_type = data[1] & 0x7f;
    header.ssrc = read_u32(data + 8);
    return header;
}

// A picture loss indication (RFC 4585, payload-specific feedback, format 1): the receiver asks the
// media source's sender for a keyframe.
struct keyframe_request {
    bool valid = false;
    uint32_t sender = 0;
    uint32_t media = 0;
};

constexpr uint8_t kPayloadSpecificFeedback = 206;
constexpr uint8_t kPictureLossFormat = 1;

inline keyframe_request read_keyframe_request(const uint8_t* data, size_t size) {
    keyframe_request request;
    if (size < 12 || !is_rtcp(data, size) || data[1] != kPayloadSpecificFeedback ||
        (data[0] & 0x1f) != kPictureLossFormat)
        return request;
    request.valid = true;
    request.sender = read_u32(data + 4);
    request.media = read_u32(data + 8);
    return request;
}

inline std::array<uint8_t, 12> make_keyframe_request(uint32_t sender, uint32_t media) {
    std::array<uint8_t, 12> packet{0x80 | kPictureLossFormat, kPayloadSpecificFeedback, 0, 2};
    for (int i = 0; i < 4; ++i) {
        packet[4 + i] = static_cast<uint8_t>(sender >> (24 - 8 * i));
        packet[8 + i] = static_cast<uint8_t>(media >> (24 - 8 * i));
    }
    return packet;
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
