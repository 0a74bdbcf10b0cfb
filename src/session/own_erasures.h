#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace mardusk::whiteboard::service {

// The strokes this participant's erasers took away, each with the erasure that did. A drawer
// who was away while a stroke of theirs was erased sends it again after the return: the page
// read then lacks it, and a page cannot tell an erased stroke from one the service never read.
// The service does not take a stroke it read once again, the others refuse it as erased, and only
// the drawer would show it. The eraser answers such a stroke with a new erasure of it, which the
// drawer applies and the service folds into the page as well: every board ends as the page.
// Bounded by count, the oldest forgotten first. Safe from any thread.
class own_erasures {
public:
    // Far more strokes than one participant erases in a meeting; under a megabyte.
    static constexpr size_t kRemembered = 4096;

    // An action JSON text this participant sent: an erasure's strokes are remembered.
    void note(const std::string& action);
    // A received action JSON text: when it begins a stroke this participant erased, the JSON
    // text of an erasure of it to send, with an id of its own; empty otherwise.
    std::string answer(const std::string& received);
    void clear();

private:
    mutable std::mutex m_lock;
    // By stroke id: the fields of the erasure that took it away, without its samples or result.
    std::map<std::string, nlohmann::json> m_erasures;
    std::deque<std::string> m_order;
};

}  // namespace mardusk::whiteboard::service
