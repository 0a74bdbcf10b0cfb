/*
 * Plays the RTP audio of several speakers as one sound through a single output pipeline, whose
 * mixer gets one input per speaker. A packet enters at push, which finds or adds the speaker's
 * decoding bin, resumes the output and feeds the bin; level messages come back through measured,
 * which stores the loudness that volumes reports. Nothing is played until start has succeeded. One
 * lock guards the speaker map and another the play state.
 */
#include "conference/gst/remote_audio_mix.h"

#include "conference/gst/gst_app_elements.h"
#include "conference/gst/gst_runtime.h"
#include "conference/media/media_event_handler.h"

#include <gst/gst.h>

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace velorin::conference::gst {

namespace {

// The mixer plays on its own clock whether anyone speaks or not, and waits for a speaker's sound
// as long as the speaker's jitter buffer may hold it back.
const std::string kMixer =
    "audiomixer name=mix force-live=true min-upstream-latency=" +
    std::to_string((remote_audio_mix::kJitterMs + 100) * 1000000LL) +
    " ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=48000,channels=1 ! ";
const std::string kOutputTail = "audioconvert ! audioresample ! queue name=tail";

// A speaker's decoder, its level meter named after its uid.
std::string speaker_pipeline(uint32_t uid) {
    // The names packets and buffer are what add looks the elements up by. With do-lost the jitter
    // buffer reports a gap downstream, which lets opusdec fill it in. The level interval is in
    // nanoseconds: one message every 100 ms.
    return "appsrc name=packets is-live=true format=time do-timestamp=true "
           "caps=application/x-rtp,media=audio,clock-rate=48000,encoding-name=OPUS,payload=111 ! "
           "rtpjitterbuffer name=buffer do-lost=true latency=" +
           std::to_string(remote_audio_mix::kJitterMs) +
           " ! rtpopusdepay ! opusdec plc=true use-inband-fec=true ! audioconvert ! "
           "level name=level-" +
           std::to_string(uid) + " interval=100000000 ! audioconvert ! audioresample";
}

// The loudness scale: 60 dB below full scale and quieter is 0, full scale is 255.
constexpr double kFloorDb = -60.0;

std::atomic<unsigned> probes_made{0};

uint64_t stat_of(const GstStructure* stats, const char* field) {
    guint64 value = 0;
    return stats && gst_structure_get_uint64(stats, field, &value) ? value : 0;
}

}  // namespace

// Holds references of its own, so whoever has the shared pointer can use the elements even after
// release has taken the bin out of the pipeline.
struct remote_audio_mix::speaker {
    ~speaker() {
        for (GstElement* held : {input, buffer, bin})
            if (held) gst_object_unref(held);
        if (mixerPad) gst_object_unref(mixerPad);
    }

    uint32_t uid = 0;
    GstElement* bin = nullptr;
    GstElement* input = nullptr;
    GstElement* buffer = nullptr;
    GstPad* mixerPad = nullptr;
    std::atomic<int> volume{0};
    std::atomic<int64_t> measuredAtMs{0};
    std::atomic<int64_t> heardAtMs{0};
};

remote_audio_mix::remote_audio_mix(gst_pipeline::error_callback errors)
    : m_errors(std::move(errors)) {}

// The speakers go first, since release still needs the mixer and the output pipeline. Swapping the
// map empty also makes measured ignore level messages that are still under way.
remote_audio_mix::~remote_audio_mix() {
    std::map<uint32_t, std::shared_ptr<speaker>> speakers;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        speakers.swap(m_speakers);
    }
    for (const auto& [uid, gone] : speakers) release(gone);
    m_output.stop();
    if (m_mixer) gst_object_unref(m_mixer);
}

bool remote_audio_mix::start() {
    GstElement* speaker = first_usable_element({"pulsesink", "alsasink", "fakesink"});
    if (!speaker) return false;
    const std::string probe = "echo-probe-" + std::to_string(++probes_made);
    // Without the echo canceller's plug-in the sound is played all the same.
    if (m_output.build((kMixer + "webrtcechoprobe name=" + probe + " ! " + kOutputTail).c_str(),
                       "remote audio"))
        m_probeName = probe;
    else if (!m_output.build((kMixer + kOutputTail).c_str(), "remote audio")) {
        gst_object_unref(speaker);
        return false;
    }
    g_object_set(speaker, "sync", FALSE, nullptr);
    if (!m_output.append(speaker, "tail")) {
        m_output.stop();
        return false;
    }
    m_output.on_error(m_errors);
    m_output.on_element_message(
        [this](const char* source, const GstStructure* content) { measured(source, content); });
    // Paused, not merely built: the echo probe the microphone looks for is started with it.
    if (!m_output.set_playing(false)) {
        m_output.stop();
        return false;
    }
    // Set last: a null m_mixer tells push that there is no output to play on. The reference is
    // dropped in the destructor.
    m_mixer = m_output.element("mix");
    return true;
}

void remote_audio_mix::push(uint32_t uid, const uint8_t* data, size_t size) {
    if (!m_mixer) return;
    std::shared_ptr<speaker> heard;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_speakers.find(uid);
        if (found != m_speakers.end()) heard = found->second;
    }
    if (!heard) {
        size_t count;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            count = m_speakers.size();
        }
        // With 8 speakers decoding, a ninth gets in when one of them has been silent for 2000 ms
        // and is removed; otherwise its packet is dropped and the next one tries again.
        if (count >= kMaxHeard) {
            const auto silent = silent_one();
            if (!silent) return;
            remove(silent->uid);
        }
        heard = add(uid);
        if (!heard) return;
    }
    // The time is stored before the output is resumed. The other way round, pause_when_quiet could
    // run in between, see the old time and pause the output under this packet.
    heard->heardAtMs = steady_ms();
    play(true);
    push_bytes(heard->input, data, size);
}

// Builds the bin, links it into the output and enters it in the map as the last step, so other
// threads never see a speaker that is not linked.
std::shared_ptr<remote_audio_mix::speaker> remote_audio_mix::add(uint32_t uid) {
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(speaker_pipeline(uid).c_str(), TRUE, &error);
    if (!bin || error) {
        qWarning() << "media pipeline remote audio:" << (error ? error->message : "");
        g_clear_error(&error);
        if (bin) gst_object_unref(bin);
        return nullptr;
    }
    auto made = std::make_shared<speaker>();
    made->uid = uid;
    // The speaker's own reference; gst_bin_add takes over the floating one that the parser
    // returned.
    made->bin = GST_ELEMENT(gst_object_ref(bin));
    gst_bin_add(GST_BIN(m_output.pipeline()), bin);
    made->input = gst_bin_get_by_name(GST_BIN(bin), "packets");
    made->buffer = gst_bin_get_by_name(GST_BIN(bin), "buffer");
    made->mixerPad = gst_element_request_pad_simple(m_mixer, "sink_%u");
    GstPad* output = gst_element_get_static_pad(bin, "src");
    // The order matters: a bin started before it is linked would push sound into an open pad and
    // stop with an error. Syncing then brings it to the output's state, paused or playing.
    const bool linked = output && made->mixerPad &&
                        gst_pad_link(output, made->mixerPad) == GST_PAD_LINK_OK &&
                        gst_element_sync_state_with_parent(bin);
    if (output) gst_object_unref(output);
    if (!linked) {
        qWarning() << "media pipeline remote audio: a speaker does not link";
        release(made);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_speakers[uid] = made;
    return made;
}

void remote_audio_mix::remove(uint32_t uid) {
    std::shared_ptr<speaker> gone;
    bool last;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_speakers.find(uid);
        if (found == m_speakers.end()) return;
        gone = found->second;
        m_speakers.erase(found);
        last = m_speakers.empty();
    }
    release(gone);
    if (last) play(false);
}

// m_playing follows only a change that succeeded, so a failed resume is tried again with the next
// packet.
void remote_audio_mix::play(bool playing) {
    std::lock_guard<std::mutex> hold(m_playLock);
    if (m_playing != playing && m_output.set_playing(playing)) m_playing = playing;
}

// With the clock at 10000 ms the limit is 8000: a speaker heard at 8001 keeps the output playing,
// one heard at 8000 does not.
void remote_audio_mix::pause_when_quiet() {
    const int64_t silentSince = steady_ms() - kSilentFor.count();
    // Under the output's lock: a packet that comes meanwhile plays it again once this is done.
    std::lock_guard<std::mutex> hold(m_playLock);
    if (!m_playing) return;
    {
        // m_playLock is held before m_lock here. No method takes m_playLock while holding m_lock,
        // which would let two threads block each other.
        std::lock_guard<std::mutex> speakers(m_lock);
        for (const auto& [uid, one] : m_speakers)
            if (one->heardAtMs > silentSince) return;
    }
    if (m_output.set_playing(false)) m_playing = false;
}

bool remote_audio_mix::playing() const {
    std::lock_guard<std::mutex> hold(m_playLock);
    return m_playing;
}

void remote_audio_mix::release(const std::shared_ptr<speaker>& gone) {
    // Its threads end first, outside the lock its level messages take. Locked, it stays stopped:
    // the output's own state change, which a released pad may complete on a thread of its own,
    // would start it again, and the last reference, that change's, would drop it playing.
    gst_element_set_locked_state(gone->bin, TRUE);
    gst_element_set_state(gone->bin, GST_STATE_NULL);
    if (gone->mixerPad) {
        GstPad* output = gst_element_get_static_pad(gone->bin, "src");
        if (output) {
            gst_pad_unlink(output, gone->mixerPad);
            gst_object_unref(output);
        }
        gst_element_release_request_pad(m_mixer, gone->mixerPad);
    }
    // Drops the pipeline's reference; the bin itself lives until the last shared pointer to the
    // speaker is gone, for instance the one counts holds.
    gst_bin_remove(GST_BIN(m_output.pipeline()), gone->bin);
}

// At 10000 ms, with speakers last heard at 7000, 6500 and 9000, the first two are silent long
// enough and the one from 6500 is returned. Null when nobody qualifies.
std::shared_ptr<remote_audio_mix::speaker> remote_audio_mix::silent_one() const {
    const int64_t silentSince = steady_ms() - kSilentFor.count();
    std::shared_ptr<speaker> quietest;
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& [uid, candidate] : m_speakers)
        if (candidate->heardAtMs <= silentSince &&
            (!quietest || candidate->heardAtMs < quietest->heardAtMs))
            quietest = candidate;
    return quietest;
}

void remote_audio_mix::measured(const char* source, const GstStructure* level) {
    const std::string name = source;
    if (!gst_structure_has_name(level, "level") || name.rfind("level-", 0) != 0) return;
    const GValue* rms = gst_structure_get_value(level, "rms");
    if (!rms || !G_VALUE_HOLDS_BOXED(rms)) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const auto* channels = static_cast<const GValueArray*>(g_value_get_boxed(rms));
    if (!channels || channels->n_values == 0) return;
    const double db =
        g_value_get_double(g_value_array_get_nth(const_cast<GValueArray*>(channels), 0));
    G_GNUC_END_IGNORE_DEPRECATIONS
    const double scaled = std::isfinite(db) ? (db - kFloorDb) / -kFloorDb * 255.0 : 0.0;
    const auto uid = static_cast<uint32_t>(std::stoul(name.substr(6)));
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_speakers.find(uid);
    if (found == m_speakers.end()) return;
    // A level of -30 dB scales to 127.5 and is stored as 127. The clamp turns -90 dB, which scales
    // to -127.5, into 0; digital silence is minus infinity and was already set to 0 above.
    found->second->volume = static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    found->second->measuredAtMs = steady_ms();
}

std::vector<media::speaker_volume> remote_audio_mix::volumes(
    std::chrono::milliseconds fresh) const {
    std::vector<media::speaker_volume> heard;
    const int64_t now = steady_ms();
    std::lock_guard<std::mutex> hold(m_lock);
    // Speakers without a fresh measurement are listed with 0 rather than left out.
    for (const auto& [uid, one] : m_speakers)
        heard.push_back(
            {uid, now - one->measuredAtMs <= fresh.count() ? unsigned(one->volume.load()) : 0u});
    return heard;
}

size_t remote_audio_mix::heard() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_speakers.size();
}

// The numbers come from the speaker's present jitter buffer, so they start again at 0 when the
// speaker was removed and added anew. An unknown uid gives zeros.
remote_audio_mix::received remote_audio_mix::counts(uint32_t uid) const {
    std::shared_ptr<speaker> one;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_speakers.find(uid);
        if (found == m_speakers.end()) return {};
        // The copy keeps the element alive through a remove on another thread and lets the query
        // run without the lock.
        one = found->second;
    }
    GstStructure* stats = nullptr;
    g_object_get(one->buffer, "stats", &stats, nullptr);
    const received counted{stat_of(stats, "num-pushed"), stat_of(stats, "num-lost"),
                           stat_of(stats, "num-late")};
    if (stats) gst_structure_free(stats);
    return counted;
}

}  // namespace velorin::conference::gst
