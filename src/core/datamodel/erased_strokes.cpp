/*
 * Keeps the erased ids twice, in a set for lookup and in a queue for age, and changes both
 * together under one lock.
 */
#include "core/datamodel/erased_strokes.h"

namespace VLCore::DataModel {

ErasedStrokes& ErasedStrokes::instance() {
    static ErasedStrokes record;
    return record;
}

void ErasedStrokes::add(const Guid& id) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A repeated id keeps its place in the queue, so forgetting the oldest entry removes it from
    // both.
    if (!m_ids.insert(id).second) return;
    m_order.push_back(id);
    if (m_order.size() > kRemembered) {
        m_ids.erase(m_order.front());
        m_order.pop_front();
    }
}

void ErasedStrokes::clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_ids.clear();
    m_order.clear();
}

bool ErasedStrokes::contains(const Guid& id) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ids.count(id) != 0;
}

}  // namespace VLCore::DataModel
