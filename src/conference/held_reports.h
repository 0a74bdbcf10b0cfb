#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velorin::conference {

// The engine's reports about uids the signalling has not named yet. The relay's notices and the
// signalling's member list come on different connections: a newcomer may hear of a participant
// before it learns the account. Only the newest report of each kind tells the participant's
// state (a microphone switched eight times is on or off), so a uid holds one report per kind and
// none pushes out another. At most kMaxUids uids are held, the one held longest dropped first.
// Not locked: its owner guards it.
class held_reports {
public:
    enum class kind { joined, video, microphone };
    using report = std::function<void(const std::string& account)>;
    static constexpr std::size_t kMaxUids = 64;

    // Replaces the report of that kind held for the uid.
    void hold(unsigned uid, kind what, report made);
    // The reports held for the uid, the joining first, and forgets them.
    std::vector<report> take(unsigned uid);
    void forget(unsigned uid);
    void clear();
    std::size_t uids() const { return m_held.size(); }

private:
    static constexpr std::size_t kKinds = 3;
    std::map<unsigned, std::array<report, kKinds>> m_held;
    // The held uids, the one held longest first.
    std::deque<unsigned> m_order;
};

}  // namespace velorin::conference
