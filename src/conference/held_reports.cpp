/*
 * Keeps reports in a map by uid, with m_order recording arrival; every change touches both, so
 * they hold the same uids.
 */
#include "conference/held_reports.h"

#include <algorithm>
#include <utility>

namespace velorin::conference {

void held_reports::hold(unsigned uid, kind what, report made) {
    // A uid already held keeps its place in the order; only a new one can push out the front, as
    // the 65th does.
    auto found = m_held.find(uid);
    if (found == m_held.end()) {
        if (m_held.size() >= kMaxUids) forget(m_order.front());
        found = m_held.emplace(uid, std::array<report, kKinds>{}).first;
        m_order.push_back(uid);
    }
    found->second[static_cast<std::size_t>(what)] = std::move(made);
}

std::vector<held_reports::report> held_reports::take(unsigned uid) {
    std::vector<report> taken;
    const auto found = m_held.find(uid);
    if (found == m_held.end()) return taken;
    for (auto& one : found->second)
        if (one) taken.push_back(std::move(one));
    forget(uid);
    return taken;
}

// The uid comes by value because hold passes m_order.front(), which the erase destroys.
void held_reports::forget(unsigned uid) {
    if (m_held.erase(uid) == 0) return;
    m_order.erase(std::find(m_order.begin(), m_order.end(), uid));
}

void held_reports::clear() {
    m_held.clear();
    m_order.clear();
}

}  // namespace velorin::conference
