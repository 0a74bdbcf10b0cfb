#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace velorin::conference {

// The live-video widgets of the other participants on this board. A sharer announces its own
// widget to the others, but a board may lack it: it entered after the announcement, or its page
// was replaced by a document without it. So each board places the widget of every participant
// whose video is on itself (on this board only) when that video's pictures find no widget, and
// takes it away when the video stops or its participant goes offline: also when the sharer's
// program ended without taking its widget back. Any thread.
class board_videos {
public:
    // The board places a widget at its next paint: meanwhile pictures still find none.
    static constexpr std::chrono::milliseconds kPlacing{500};

    void video(const std::string& account, bool on);
    void gone(const std::string& account);
    // Takes every participant's video away: the local user left.
    void clear();
    // A picture of the participant found no widget on the board.
    void unplaced(const std::string& account, int width, int height);

private:
    std::mutex m_lock;
    // The participants whose video is on, with the time before which no widget is placed again.
    std::map<std::string, std::chrono::steady_clock::time_point> m_on;
};

}  // namespace velorin::conference
