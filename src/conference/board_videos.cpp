/*
 * Tracks whose video is on and asks the video interface to show or hide their widgets. A picture
 * without a widget leads to a show request, held back for a while after each one. The lock covers
 * the map only and is released before the interface is called.
 */
#include "conference/board_videos.h"

#include "io/velorin_video_interface.h"

#include <vector>

namespace velorin::conference {

void board_videos::video(const std::string& account, bool on) {
    if (!on) {
        gone(account);
        return;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    // A repeated "on" keeps the existing entry and its waiting time. A new entry gets the clock's
    // epoch, so its first unplaced picture is not held back.
    m_on.emplace(account, std::chrono::steady_clock::time_point());
}

void board_videos::gone(const std::string& account) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_on.erase(account);
    }
    VLIO::VelorinVideoInterface::hideRemoteVideo(account);
}

void board_videos::clear() {
    std::vector<std::string> shown;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& [account, until] : m_on) shown.push_back(account);
        m_on.clear();
    }
    for (const auto& account : shown) VLIO::VelorinVideoInterface::hideRemoteVideo(account);
}

void board_videos::unplaced(const std::string& account, int width, int height) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_on.find(account);
        // After a request at 0 ms, pictures up to 499 ms return here; one at 500 ms asks again.
        if (found == m_on.end() || now < found->second) return;
        found->second = now + kPlacing;
    }
    VLIO::VelorinVideoInterface::showRemoteVideo(account, width, height);
}

}  // namespace velorin::conference
