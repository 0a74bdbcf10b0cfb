/*
 * Keeps the filter list and the filters' own next links in step, since data travels along the
 * links and not along the list.
 */
#include "core/pipeline/base_chain.h"

#include <algorithm>

namespace VLCore {

bool BaseChain::append(std::shared_ptr<BaseFilter> filter) {
    if (!filter) return false;
    if (!m_filters.empty()) m_filters.back()->linkNext(filter);
    m_filters.push_back(std::move(filter));
    return true;
}

bool BaseChain::remove(const std::shared_ptr<BaseFilter>& filter) {
    if (!filter) return false;
    const auto found = std::find(m_filters.begin(), m_filters.end(), filter);
    if (found == m_filters.end()) return false;
    // With A, B, C in the list, removing B links A to C; removing C gives B an empty link. B
    // itself keeps its old link.
    if (found != m_filters.begin()) (*std::prev(found))->linkNext(filter->getNext());
    m_filters.erase(found);
    return true;
}

void BaseChain::dump(const std::shared_ptr<Log::Logger>& logger) const {
    if (!logger) return;
    std::string text = "chain:" + m_name;
    bool firstFilter = true;
    for (const auto& filter : m_filters) {
        text += (firstFilter ? ":" : "-->") + filter->getName();
        firstFilter = false;
    }
    logger->info("%s\n", text.c_str());
}

}  // namespace VLCore
