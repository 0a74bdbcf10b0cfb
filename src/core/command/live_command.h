#pragma once

#include "core/command/base_command.h"
#include "core/rect.h"

#include <memory>
#include <string>

namespace VLCore {
class ChannelBoard;
}

namespace VLCore::Command {

// Opens (type 0) or closes (type 1) the live-video widget of a stream on the board.
class LiveCommand : public BaseCommand {
public:
    enum Type : int { kOpen = 0, kClose = 1 };

    void execute() override;

    void setStreamName(const std::string& name) { m_streamName = name; }
    const std::string& getStreamName() const { return m_streamName; }
    void setRect(const Rect& rect) { m_rect = rect; }
    const Rect& getRect() const { return m_rect; }
    void setType(int type) { m_type = type; }
    int getType() const { return m_type; }
    // Announced (the default), the others are told of the opening and the closing: the local
    // user's own video. A remote participant's video is opened and closed on this board only, its
    // sharer announcing it.
    void setAnnounced(bool announced) { m_announced = announced; }

private:
    // The widget's view goes from the page scene and the others are told with code 1.
    void close(ChannelBoard& board);

    // The widget's identifier text.
    std::string m_streamName;
    Rect m_rect;
    int m_type = kOpen;
    bool m_announced = true;
};

}  // namespace VLCore::Command

namespace VLCore {
std::shared_ptr<Command::LiveCommand> makeLiveCommand();
}
