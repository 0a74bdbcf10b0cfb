#include "conference/pending_replies.h"

namespace velorin::conference {

pending_replies::ticket pending_replies::add() {
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        ++m_state->pending;
    }
    // The ticket owns no object: its deleter runs when the last copy goes.
    return ticket(nullptr, [counted = m_state](void*) {
        std::lock_guard<std::mutex> hold(counted->lock);
        if (--counted->pending == 0) counted->none.notify_all();
    });
}

bool pending_replies::wait_until_none(std::chrono::milliseconds longest) const {
    std::unique_lock<std::mutex> hold(m_state->lock);
    return m_state->none.wait_for(hold, longest, [this] { return m_state->pending == 0; });
}

}  // namespace velorin::conference
