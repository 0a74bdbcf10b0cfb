/*
 * Guards the page and the closed flag with one mutex and calls the channel board only after
 * releasing it, so a handler that calls getPage() on the same topic does not deadlock.
 */
#include "core/hub/topic.h"

#include "core/hub/channel_board.h"

namespace VLCore {

bool Topic::setPage(std::shared_ptr<DataModel::Page> page) {
    if (!page) return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_page = std::move(page);
    }
    if (const auto board = getChannelBoard()) board->onTopicChanged(TopicMonitor::kPageSet);
    return true;
}

std::shared_ptr<DataModel::Page> Topic::getPage() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_page;
}

void Topic::close() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Later calls return here, so kClosing goes out at most once.
        if (m_closed) return;
        m_closed = true;
    }
    if (const auto board = getChannelBoard()) board->onTopicChanged(TopicMonitor::kClosing);
}

}  // namespace VLCore
