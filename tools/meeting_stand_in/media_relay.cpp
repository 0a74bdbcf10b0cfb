#include "media_relay.h"

#include "conference/gst/rtp_packet.h"
#include "conference_secrets.h"

#include <boost/asio/ip/address.hpp>

namespace velorin_tools {

namespace asio = boost::asio;
using json = nlohmann::json;
using velorin::conference::gst::kAudioPayloadType;
using velorin::conference::gst::kVideoPayloadType;
using velorin::conference::gst::read_rtp_header;

media_relay::media_relay(asio::io_context& io) : m_socket(io) {}

unsigned short media_relay::open() {
    const endpoint local(asio::ip::make_address("127.0.0.1"), 0);
    m_socket.open(local.protocol());
    m_socket.bind(local);
    m_port = m_socket.local_endpoint().port();
    receive();
    return m_port;
}

void media_relay::receive() {
    m_socket.async_receive_from(asio::buffer(m_buffer), m_from,
                                [this](const boost::system::error_code& error, size_t size) {
                                    if (error == asio::error::operation_aborted) return;
                                    if (!error) received(size);
                                    receive();
                                });
}

void media_relay::received(size_t size) {
    const auto header = read_rtp_header(m_buffer.data(), size);
    if (!header.valid) {
        const json message = json::parse(m_buffer.begin(), m_buffer.begin() + size, nullptr, false);
        if (message.is_object()) on_control(message);
        return;
    }
    auto sender = m_members.find(m_from);
    // Only a joined member's own packets go on.
    if (sender == m_members.end() || header.ssrc != sender->second.uid) return;
    member& from = sender->second;
    counts& counted = m_counts[from.uid];
    if (header.payload_type == kAudioPayloadType) {
        ++counted.audio;
    } else if (header.payload_type == kVideoPayloadType) {
        ++counted.video;
        if (!from.video) {
            from.video = true;
            tell_others(from, {{"notice", "video"}, {"uid", from.uid}, {"on", true}});
        }
    } else {
        return;
    }
    relay(from, m_buffer.data(), size);
}

void media_relay::on_control(const json& message) {
    if (message.contains("join") && message["join"].is_object()) return on_join(message["join"]);
    const auto sender = m_members.find(m_from);
    if (sender == m_members.end()) return;
    member& from = sender->second;
    if (message.contains("leave")) {
        leave(sender);
    } else if (message.value("muteAudio", json()).is_boolean()) {
        from.audio_muted = message["muteAudio"];
        tell_others(from,
                    {{"notice", "muteAudio"}, {"uid", from.uid}, {"muted", from.audio_muted}});
    } else if (message.value("video", json()).is_boolean() && !message["video"].get<bool>() &&
               from.video) {
        from.video = false;
        tell_others(from, {{"notice", "video"}, {"uid", from.uid}, {"on", false}});
    }
}

void media_relay::on_join(const json& join) {
    const json channel = join.value("channel", json());
    const json uid = join.value("uid", json());
    const json key = join.value("key", json());
    if (!channel.is_string() || !uid.is_number_unsigned() || uid.get<uint64_t>() > UINT32_MAX ||
        !key.is_string() || key != channel_key(channel, uid.get<uint32_t>()))
        return tell(m_from, {{"notice", "refused"}});
    member joined{channel, uid.get<uint32_t>()};
    // A member joining again from a new socket replaces its old one.
    for (auto other = m_members.begin(); other != m_members.end(); ++other)
        if (other->second.uid == joined.uid && other->first != m_from) {
            leave(other);
            break;
        }
    m_members[m_from] = joined;
    counts& counted = m_counts[joined.uid];
    counted.channel = joined.channel;
    counted.present = true;
    tell(m_from, {{"notice", "accepted"}, {"channel", joined.channel}});
    for (const auto& [where, other] : m_members) {
        if (where == m_from || other.channel != joined.channel) continue;
        tell(m_from, {{"notice", "joined"}, {"uid", other.uid}});
        if (other.video) tell(m_from, {{"notice", "video"}, {"uid", other.uid}, {"on", true}});
        if (other.audio_muted)
            tell(m_from, {{"notice", "muteAudio"}, {"uid", other.uid}, {"muted", true}});
        tell(where, {{"notice", "joined"}, {"uid", joined.uid}});
    }
}

void media_relay::leave(std::map<endpoint, member>::iterator gone) {
    const member left = gone->second;
    m_members.erase(gone);
    m_counts[left.uid].present = false;
    tell_others(left, {{"notice", "offline"}, {"uid", left.uid}});
}

void media_relay::drop(uint32_t uid) {
    for (auto found = m_members.begin(); found != m_members.end(); ++found)
        if (found->second.uid == uid) return leave(found);
}

void media_relay::relay(const member& from, const uint8_t* data, size_t size) {
    for (const auto& [where, other] : m_members)
        if (other.channel == from.channel && other.uid != from.uid) {
            boost::system::error_code ignored;
            m_socket.send_to(asio::buffer(data, size), where, 0, ignored);
        }
}

void media_relay::tell_others(const member& from, const json& notice) {
    for (const auto& [where, other] : m_members)
        if (other.channel == from.channel && other.uid != from.uid) tell(where, notice);
}

void media_relay::tell(const endpoint& to, const json& notice) {
    const std::string text = notice.dump();
    boost::system::error_code ignored;
    m_socket.send_to(asio::buffer(text), to, 0, ignored);
}

json media_relay::control(const json& command) {
    if (command.value("cmd", "") != "relayCounts") return nullptr;
    json members = json::array();
    for (const auto& [uid, counted] : m_counts)
        members.push_back({{"channel", counted.channel},
                           {"uid", uid},
                           {"present", counted.present},
                           {"audio", counted.audio},
                           {"video", counted.video}});
    return {{"ok", true}, {"members", members}};
}

}  // namespace velorin_tools
