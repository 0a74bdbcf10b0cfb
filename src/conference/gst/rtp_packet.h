#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace velorin::conference::gst
