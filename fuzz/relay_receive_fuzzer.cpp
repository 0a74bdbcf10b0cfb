// Datagrams from the media relay into the media engine's receive path: its notices (participants
// joining and leaving, their video and microphone) and RTP packets, which reach a decoder once
// their sender was announced. The engine is joined once to a relay of the target's own on
// 127.0.0.1; an input is a sequence of datagrams, each a 2-byte big-endian length and its bytes.
// After an input the target waits until the engine has handled it and lets every participant
// present go offline, so that no input inherits another's decoders.
#include "app/fake_relay.h"
#include "conference/gst/gst_media_engine.h"
#include "conference/gst/relay_address.h"
#include "conference/media/media_event_handler.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using velorin::conference::gst::gst_media_engine;
using velorin::conference::gst::relay_address;

// More datagrams than this in one input add nothing a shorter sequence does not reach.
constexpr size_t kMaxDatagrams = 256;
// Datagrams sent at once: far fewer than the link's socket buffer holds.
constexpr size_t kBurst = 32;

// The participants the engine announced, and a wait for one of them.
class announced_participants : public velorin::conference::media::media_event_handler {
public:
    void onUserJoined(unsigned uid, int) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_joined.insert(uid);
        m_changed.notify_all();
    }
    void onUserOffline(unsigned uid, int) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_joined.erase(uid);
    }
    // Every participant announced and not gone, once uid was announced (or after 10 s).
    std::set<unsigned> once_announced(unsigned uid) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait_for(hold, std::chrono::seconds(10), [&] { return m_joined.count(uid); });
        return m_joined;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::set<unsigned> m_joined;
};

struct joined_engine {
    joined_engine() {
        auto address = std::make_shared<relay_address>();
        address->set("127.0.0.1", relay.port());
        engine = std::make_shared<gst_media_engine>(address, std::nullopt);
        if (engine->initialize({&participants, std::string(32, 'a')}) != 0 ||
            engine->joinChannel("key", "fuzz", nullptr, 1) != 0 || relay.receive().empty())
            std::abort();
    }

    VLTest::fake_relay relay;
    announced_participants participants;
    std::shared_ptr<gst_media_engine> engine;
};

std::string notice(const char* kind, unsigned uid) {
    return std::string(R"({"notice":")") + kind + R"(","uid":)" + std::to_string(uid) + "}";
}

// Sends the datagrams a burst at a time, each burst followed by a mark: a participant that the
// engine announces once it handled what came before, as the link keeps their order. The link's
// socket never holds more than a burst, so none is dropped. Gives the participants then present.
std::set<unsigned> deliver(joined_engine& joined, const std::vector<std::string>& datagrams) {
    // Participants of these ids are marks; inputs hardly name them.
    static unsigned mark = 0xf0000000u;
    std::set<unsigned> present;
    size_t sent = 0;
    do {
        for (const size_t end = std::min(sent + kBurst, datagrams.size()); sent < end; ++sent)
            joined.relay.send(datagrams[sent]);
        joined.relay.send(notice("joined", ++mark));
        present = joined.participants.once_announced(mark);
    } while (sent < datagrams.size());
    return present;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Never destroyed: its threads would still run while the statics are torn down at exit.
    static joined_engine* const joined = new joined_engine;

    std::vector<std::string> datagrams;
    while (size >= 2 && datagrams.size() < kMaxDatagrams) {
        const size_t length = std::min<size_t>((size_t(data[0]) << 8) | data[1], size - 2);
        datagrams.emplace_back(reinterpret_cast<const char*>(data + 2), length);
        data += 2 + length;
        size -= 2 + length;
    }
    // Every participant present goes offline (the last mark with the next input).
    std::vector<std::string> leaving;
    for (unsigned uid : deliver(*joined, datagrams)) leaving.push_back(notice("offline", uid));
    deliver(*joined, leaving);
    return 0;
}
