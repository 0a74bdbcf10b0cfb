#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace velorin_tools {

// The conference's media relay on 127.0.0.1 UDP: a participant's engine joins a channel with
// its uid and the channel key the stand-in issued for them, then its RTP packets (SSRC = uid) go
// to every other member of the channel. The relay tells the members who joined, whose video
// started or stopped, whose microphone was switched and who went offline, and counts the
// packets it relayed per member and kind. A keyframe request goes to the sender it names only.
// A test may make the network between the members lossy: a seeded rule drops and delays the
// relayed media. Runs on the io_context's thread.
class media_relay {
public:
    explicit media_relay(boost::asio::io_context& io);

    unsigned short open();
    unsigned short port() const { return m_port; }
    // The member with that uid is gone (its signalling ended): the others hear it went offline.
    void drop(uint32_t uid);
    // "relayCounts": {"members": [{"channel", "uid", "present", "audio", "video", "videoBytes",
    // "keyframeRequests", "lost", "keyframeDroppedAt"}]}; "relayFaults" {"seed", "loss" (0 to 1),
    // "jitterMs"}: from now on each datagram relayed to a member is lost with that probability,
    // else held back by a delay drawn from 0 to the jitter; "relayDropKeyframe" {"uid"}: the
    // member's next keyframe is lost whole. Null for other commands.
    nlohmann::json control(const nlohmann::json& command);

private:
    struct member {
        std::string channel;
        uint32_t uid = 0;
        bool audio_muted = false;
        bool video = false;
    };
    struct counts {
        std::string channel;
        bool present = false;
        uint64_t audio = 0;
        uint64_t video = 0;
        uint64_t video_bytes = 0;
        // Keyframe requests the member sent that went on to their sender.
        uint64_t keyframe_requests = 0;
        // Datagrams of the member's the fault rule dropped.
        uint64_t lost = 0;
        // steady_clock's nanoseconds when its keyframe was dropped; the same clock in every
        // process of the machine.
        int64_t keyframe_dropped_at = 0;
    };
    struct faults {
        double loss = 0;
        int jitter_ms = 0;
        std::mt19937 random;
    };
    using endpoint = boost::asio::ip::udp::endpoint;

    void receive();
    void received(size_t size);
    void on_control(const nlohmann::json& message);
    void on_join(const nlohmann::json& join);
    void on_keyframe_request(const member& from, const uint8_t* data, size_t size);
    // Whether the datagram is (part of) a keyframe whose loss was asked for.
    bool drop_keyframe(const member& from, const uint8_t* data, size_t size);
    // Sends it now, later, or never, as the fault rule draws.
    void send_through_faults(const endpoint& to, const uint8_t* data, size_t size, counts& from);
    void leave(std::map<endpoint, member>::iterator gone);
    void relay(const member& from, const uint8_t* data, size_t size);
    // The notice to every other member of the sender's channel, or to one endpoint.
    void tell_others(const member& from, const nlohmann::json& notice);
    void tell(const endpoint& to, const nlohmann::json& notice);

    boost::asio::ip::udp::socket m_socket;
    unsigned short m_port = 0;
    std::array<uint8_t, 65536> m_buffer{};
    endpoint m_from;
    std::map<endpoint, member> m_members;
    // By uid; kept after a member left, so that tests see nothing came afterwards.
    std::map<uint32_t, counts> m_counts;
    faults m_faults;
    // Uids whose next keyframe is dropped, with the timestamp of the keyframe being dropped (none
    // yet while it is awaited).
    std::map<uint32_t, std::optional<uint32_t>> m_keyframeDrops;
};

}  // namespace velorin_tools
