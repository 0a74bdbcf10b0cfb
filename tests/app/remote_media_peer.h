#pragma once

#include "app/media_peer.h"

#include <QProcess>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VLTest {

// The other participant of a conference, in a process of its own (tests/media_peer) at the
// application world's stand-in, answering one command per line.
class remote_media_peer {
public:
    remote_media_peer(const std::string& account, const std::string& channel, uint32_t colour);
    ~remote_media_peer();

    // Once it joined with its test picture as camera.
    bool ready();
    uint32_t uid() const { return m_uid; }
    // Ends the process at once, as a crash would: it neither leaves nor logs out.
    void kill();
    // The answer line to the command; empty when none came.
    std::string ask(const std::string& command, const std::string& answerStart);
    std::optional<mean_colour> colour_of(uint32_t uid);
    // The pictures it was shown of the participant so far.
    int pictures_of(uint32_t uid);
    int volume();
    std::vector<std::string> events();

private:
    // The next output line with that start (others pass by); empty after 20 s.
    std::string line_starting(const std::string& start);

    QProcess m_process;
    uint32_t m_uid = 0;
};

}  // namespace VLTest
