/*
 * One UDP socket takes in RTCP, RTP and JSON control messages, and received() sorts them. Control
 * messages keep m_members, which maps each endpoint to its member, and media and keyframe requests
 * are forwarded by that table. Both pass through the fault rule, while notices go straight out.
 * m_buffer and m_from describe the datagram being handled, so handlers finish with them before the
 * next receive starts. Packet totals live apart in m_counts and outlast membership.
 */
#include "media_relay.h"

#include "conference/gst/rtp_packet.h"
#include "conference_secrets.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <memory>

namespace velorin_tools {

namespace asio = boost::asio;
using json = nlohmann::json;
using velorin::conference::gst::kAudioPayloadType;
using velorin::conference::gst::kVideoPayloadType;
using velorin::conference::gst::read_keyframe_request;
using velorin::conference::gst::read_rtp_header;
using velorin::conference::gst::read_vp8_key_frame_size;

namespace {

// Reads bytes 4 to 7 of the RTP header, so the caller must have checked the header first.
uint32_t rtp_timestamp(const uint8_t* data) {
    return velorin::conference::gst::read_u32(data + 4);
}

int64_t monotonic_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

media_relay::media_relay(asio::io_context& io) : m_socket(io) {}

// Port 0 lets the system pick a free port, which can be read back only after the bind. The first
// receive is queued before the port is returned, but nothing is handled until the io_context runs.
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
                                    // A cancelled receive ends the chain. After any other error
                                    // the datagram is skipped and listening goes on.
                                    if (error == asio::error::operation_aborted) return;
                                    if (!error) received(size);
                                    receive();
                                });
}

void media_relay::received(size_t size) {
    if (velorin::conference::gst::is_rtcp(m_buffer.data(), size)) {
        const auto sender = m_members.find(m_from);
        if (sender != m_members.end()) on_keyframe_request(sender->second, m_buffer.data(), size);
        return;
    }
    const auto header = read_rtp_header(m_buffer.data(), size);
    if (!header.valid) {
        // What has no valid RTP header is tried as JSON. With exceptions off, unparsable bytes
        // give a discarded value, which is not an object and is ignored.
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
        // Counted before the drop below, so packets of a keyframe dropped on request still show in
        // the video totals and not in "lost".
        ++counted.video;
        counted.video_bytes += size;
        // The drop comes before the notice: a packet that is held back does not announce the
        // member's video.
        if (drop_keyframe(from, m_buffer.data(), size)) return;
        if (!from.video) {
            from.video = true;
            tell_others(from, {{"notice", "video"}, {"uid", from.uid}, {"on", true}});
        }
    } else {
        return;
    }
    relay(from, m_buffer.data(), size);
}

// A join is accepted from an endpoint not yet known; everything else needs a member behind m_from.
// The null default makes an absent field fail the type test instead of throwing.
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
        // Only "off" is taken from a message. Video goes on when a video packet arrives, so the
        // next one after this announces it again.
        from.video = false;
        tell_others(from, {{"notice", "video"}, {"uid", from.uid}, {"on", false}});
    }
}

// The fields stay JSON until their types are checked, since converting a wrong type throws. The
// range test keeps a large uid from wrapping onto another: 4294967297 would become 1.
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
            // The old entry goes whatever its channel, and its channel hears "offline" before the
            // new one hears "joined". leave() erases the entry the loop stands on, so the loop
            // must end here.
            leave(other);
            break;
        }
    // Joining again from the same endpoint also starts with fresh mute and video flags, while the
    // totals in m_counts carry on.
    m_members[m_from] = joined;
    counts& counted = m_counts[joined.uid];
    counted.channel = joined.channel;
    counted.present = true;
    tell(m_from, {{"notice", "accepted"}, {"channel", joined.channel}});
    // One pass informs both sides: the newcomer gets each present member's "joined" and then its
    // state where it differs from the default, and that member hears of the newcomer.
    for (const auto& [where, other] : m_members) {
        if (where == m_from || other.channel != joined.channel) continue;
        tell(m_from, {{"notice", "joined"}, {"uid", other.uid}});
        if (other.video) tell(m_from, {{"notice", "video"}, {"uid", other.uid}, {"on", true}});
        if (other.audio_muted)
            tell(m_from, {{"notice", "muteAudio"}, {"uid", other.uid}, {"muted", true}});
        tell(where, {{"notice", "joined"}, {"uid", joined.uid}});
    }
}

void media_relay::on_keyframe_request(const member& from, const uint8_t* data, size_t size) {
    const auto request = read_keyframe_request(data, size);
    // A member asks for itself only, and only a member of its channel is asked.
    if (!request.valid || request.sender != from.uid) return;
    for (const auto& [where, other] : m_members)
        if (other.uid == request.media && other.channel == from.channel) {
            // Counted before the fault rule, so a request lost on the way raises both
            // keyframe_requests and lost of the member who asked.
            ++m_counts[from.uid].keyframe_requests;
            return send_through_faults(where, data, size, m_counts[from.uid]);
        }
}

// An armed uid lets packets pass until one starts a keyframe, then loses every packet with that
// timestamp. With timestamps 3000 (keyframe), 3000, 6000 the first two are dropped, and the third
// ends the rule and passes. The optional tells "waiting" from "dropping", so a timestamp of 0
// works too.
bool media_relay::drop_keyframe(const member& from, const uint8_t* data, size_t size) {
    const auto armed = m_keyframeDrops.find(from.uid);
    if (armed == m_keyframeDrops.end()) return false;
    auto& dropping = armed->second;
    if (!dropping && read_vp8_key_frame_size(data, size)) {
        dropping = rtp_timestamp(data);
        m_counts[from.uid].keyframe_dropped_at = monotonic_ns();
    }
    if (!dropping) return false;
    if (*dropping == rtp_timestamp(data)) return true;
    // The keyframe's packets are over: the rule has done its work.
    m_keyframeDrops.erase(armed);
    return false;
}

void media_relay::leave(std::map<endpoint, member>::iterator gone) {
    // Copied because the erase destroys the entry, and the channel and uid are still needed for
    // the notice.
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
    // The rule draws anew for each receiver, and losses are charged to the sender: with "loss" 1
    // and three receivers, one packet adds 3 to lost.
    for (const auto& [where, other] : m_members)
        if (other.channel == from.channel && other.uid != from.uid)
            send_through_faults(where, data, size, m_counts[from.uid]);
}

void media_relay::send_through_faults(const endpoint& to, const uint8_t* data, size_t size,
                                      counts& from) {
    // A loss of 0 draws no random number, and neither does a jitter of 0 below, so the sequence a
    // seed yields depends on which faults are on.
    if (m_faults.loss > 0 &&
        std::uniform_real_distribution<double>(0, 1)(m_faults.random) < m_faults.loss) {
        ++from.lost;
        return;
    }
    const int delay = m_faults.jitter_ms > 0 ? std::uniform_int_distribution<int>(
                                                   0, m_faults.jitter_ms)(m_faults.random)
                                             : 0;
    // Without a delay the datagram goes out at once. Delays are drawn separately, so with jitter a
    // later datagram can overtake an earlier one.
    if (delay == 0) {
        boost::system::error_code ignored;
        m_socket.send_to(asio::buffer(data, size), to, 0, ignored);
        return;
    }
    auto timer = std::make_shared<asio::steady_timer>(m_socket.get_executor(),
                                                      std::chrono::milliseconds(delay));
    // The data may lie in m_buffer, which the next receive overwrites, so a delayed send needs its
    // own copy. The handler holds the timer as well, since destroying it would cancel the wait.
    auto copy = std::make_shared<std::vector<uint8_t>>(data, data + size);
    timer->async_wait([this, timer, copy, to](const boost::system::error_code& error) {
        if (error) return;
        boost::system::error_code ignored;
        m_socket.send_to(asio::buffer(*copy), to, 0, ignored);
    });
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
    const std::string name = command.value("cmd", "");
    if (name == "relayFaults") {
        // Absent fields fall back to no loss, no jitter and seed 1, so the bare command switches
        // the faults off. Datagrams already delayed are still sent.
        m_faults.loss = command.value("loss", 0.0);
        m_faults.jitter_ms = command.value("jitterMs", 0);
        m_faults.random.seed(command.value("seed", 1u));
        return {{"ok", true}};
    }
    if (name == "relayDropKeyframe") {
        // Creates the entry or clears a timestamp already in it, so arming again in the middle of
        // a drop waits for a new keyframe.
        m_keyframeDrops[command.value("uid", 0u)].reset();
        return {{"ok", true}};
    }
    if (name != "relayCounts") return nullptr;
    json members = json::array();
    // Listed in uid order, including members who left, with "present" false.
    for (const auto& [uid, counted] : m_counts)
        members.push_back({{"channel", counted.channel},
                           {"uid", uid},
                           {"present", counted.present},
                           {"audio", counted.audio},
                           {"video", counted.video},
                           {"videoBytes", counted.video_bytes},
                           {"keyframeRequests", counted.keyframe_requests},
                           {"lost", counted.lost},
                           {"keyframeDroppedAt", counted.keyframe_dropped_at}});
    return {{"ok", true}, {"members", members}};
}

}  // namespace velorin_tools
