#pragma once

#include "core/guid.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <set>

namespace VLCore::DataModel {

// The strokes erased on this board, by anyone, beyond the life of the page model that held them:
// a page read again from the service comes as a new model, and a stroke sent again by a drawer
// who never learnt of its erasure must not come back. Stroke ids are never reused, so one record
// serves every page. Bounded: the oldest are forgotten first.
class ErasedStrokes {
public:
    // Far more strokes than a meeting erases; a few megabytes at most.
    static constexpr size_t kRemembered = 65536;

    static ErasedStrokes& instance();

    void add(const Guid& id);
    bool contains(const Guid& id) const;
    // The board left its meeting: the next one starts from the page it is given.
    void clear();

private:
    mutable std::mutex m_lock;
    std::set<Guid> m_ids;
    std::deque<Guid> m_order;
};

}  // namespace VLCore::DataModel
