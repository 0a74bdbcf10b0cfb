// Datagrams from the media relay into the conference engine's receive path: the relay's notices
// (JSON), RTP of announced and unknown senders, and RTCP keyframe requests. The engine is in a
// channel at a relay that never answers by itself, and shows the video of the senders 1 to 8,
// so that their pictures are decoded. An input is a list of datagrams, each behind its length
// (two bytes, high byte first); every participant announced during an input goes offline after
// it, so that each input starts in the same channel.
#include "conference/gst/gst_media_engine.h"
#include "conference/gst/media_test_sources.h"
#include "conference/gst/relay_address.h"
#include "conference/media/external_video_renderer.h"
#include "conference/media/media_event_handler.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace velorin::conference;

constexpr unsigned kShownSenders = 8;

class discarding_renderer : public media::external_video_renderer {
public:
    void release() override {}
    int initialize() override { return 0; }
    int deliverFrame(const media::video_frame& frame, int, bool) override {
        // Touches every row the engine hands over.
        for (int row = 0; row < frame.height; ++row)
            m_sum += frame.planes[0][row * frame.strides[0] + frame.width - 1];
        return 0;
    }

private:
    unsigned m_sum = 0;
};

// What the engine reports; the announced participants are sent offline after each input.
class listener : public media::media_event_handler, public media::external_video_render_factory {
public:
    void onUserJoined(unsigned uid, int) override { announced.insert(uid); }
    void onUserOffline(unsigned uid, int) override { announced.erase(uid); }
    std::shared_ptr<media::external_video_renderer> createRenderer(
        const media::render_context&) override {
        return std::make_shared<discarding_renderer>();
    }

    std::set<unsigned> announced;
};

struct channel {
    channel() {
        // The relay's address: a socket that takes the engine's datagrams and never answers.
        relay = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(relay, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t size = sizeof local;
        ::getsockname(relay, reinterpret_cast<sockaddr*>(&local), &size);
        auto address = std::make_shared<gst::relay_address>();
        address->set("127.0.0.1", ntohs(local.sin_port));
        engine = std::make_shared<gst::gst_media_engine>(address, gst::media_test_sources{});
        engine->initialize({&events, std::string(32, 'a')});
        engine->registerVideoRenderFactory(&events);
        if (engine->joinChannel("key", "fuzz", nullptr, 1000) != 0) std::abort();
        for (unsigned uid = 1; uid <= kShownSenders; ++uid) {
            views.push_back(std::make_unique<std::string>("view-" + std::to_string(uid)));
            engine->setupRemoteVideo({views.back().get(), 1, uid});
        }
    }

    void receive(const std::string& datagram) {
        engine->received(reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size());
    }

    int relay = -1;
    listener events;
    std::vector<std::unique_ptr<std::string>> views;
    std::shared_ptr<gst::gst_media_engine> engine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static channel* const joined = new channel;
    for (size_t at = 0; at + 2 <= size;) {
        const size_t length =
            std::min<size_t>((size_t(data[at]) << 8) | data[at + 1], size - at - 2);
        joined->receive(std::string(reinterpret_cast<const char*>(data) + at + 2, length));
        at += 2 + length;
    }
    const std::set<unsigned> announced = joined->events.announced;
    for (const unsigned uid : announced)
        joined->receive(R"({"notice":"offline","uid":)" + std::to_string(uid) + "}");
    if (!joined->events.announced.empty()) std::abort();
    return 0;
}
