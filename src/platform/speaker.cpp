#include "platform/speaker.h"

namespace mardusk::velorin::util {

namespace {

// E_NOTIMPL, what the audio interface answers for a call it does not offer.
constexpr long kNotImplemented = static_cast<long>(0x80004001);

}  // namespace

long set_speaker_muted(bool) {
    return kNotImplemented;
}

bool is_speaker_muted() {
    throw speaker_unavailable();
}

}  // namespace mardusk::velorin::util
