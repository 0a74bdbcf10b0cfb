#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velorin_tools {

// The conference's media relay on 127.0.0.1 UDP: a participant's engine joins a channel with
// its uid and the channel key the stand-in issued for them, then its RTP packets (SSRC = uid) go
// to every other member of the channel. The relay tells the members who joined, whose video
// started or stopped, whose microphone was switched and who went offline, and counts the
// packets it relayed per member and kind. Runs on the io_context's thread.
class media_relay {
public:
    explicit media_relay(boost::asio::io_context& io);

    unsigned short open();
    unsigned short port() const { return m_port; }
    // The member with that uid is gone (its signalling ended): the others hear it went offline.
    void drop(uint32_t uid);
    // "relayCounts": {"members": [{"channel", "uid", "present", "audio", "video"}]}. Null for
    // other commands.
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
    };
    using endpoint = boost::asio::ip::udp::endpoint;

    void receive();
    void received(size_t size);
    void on_control(const nlohmann::json& message);
    void on_join(const nlohmann::json& join);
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
};

}  // namespace velorin_tools
