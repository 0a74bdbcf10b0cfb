/*
 * Runs a second conference participant as a child process and talks to it in text lines, commands
 * to its standard input and answers from its standard output. ask writes a command, and
 * line_starting reads on until a line with the expected start arrives, dropping the ones before
 * it. For that reason ready has to come before any command, or the lines it looks for would be
 * thrown away. The calls block their thread while they wait.
 */
#include "app/remote_media_peer.h"

#include "app/app_fixture.h"
#include "support/stand_in.h"

#include <chrono>
#include <cstdio>

namespace VLTest {

remote_media_peer::remote_media_peer(const std::string& account, const std::string& channel,
                                     uint32_t colour) {
    char hex[8];
    // Six digits and the terminating null fit the buffer for colours up to 0xffffff; 0xff becomes
    // "0000ff".
    std::snprintf(hex, sizeof hex, "%06x", colour);
    // Keeps standard error out of the stream that is searched for answers.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start(QString::fromStdString(builtProgram("tests/media_peer")),
                    {QString::number(AppWorld::get().stand_in().port()),
                     QString::fromStdString(account), QString::fromStdString(channel), hex});
}

remote_media_peer::~remote_media_peer() {
    // Closing its input gives the process an end of file and 20 s to finish by itself before it is
    // killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(20000)) m_process.kill();
    m_process.waitForFinished(5000);
}

bool remote_media_peer::ready() {
    const std::string uid = line_starting("uid ");
    // The number follows the four characters of "uid ". Without such a line the uid is 0, which
    // counts as not joined and spares the second wait.
    m_uid = uid.empty() ? 0 : static_cast<uint32_t>(std::stoul(uid.substr(4)));
    return m_uid != 0 && !line_starting("ready").empty();
}

void remote_media_peer::kill() {
    m_process.kill();
    m_process.waitForFinished(5000);
}

std::string remote_media_peer::ask(const std::string& command, const std::string& answerStart) {
    m_process.write((command + "\n").c_str());
    return line_starting(answerStart);
}

std::optional<mean_colour> remote_media_peer::colour_of(uint32_t uid) {
    const std::string answer = ask("colour " + std::to_string(uid), "colour ");
    mean_colour colour;
    // All three numbers have to be read; an empty answer yields EOF and so no colour.
    if (std::sscanf(answer.c_str(), "colour %d %d %d", &colour.red, &colour.green, &colour.blue) !=
        3)
        return std::nullopt;
    return colour;
}

int remote_media_peer::pictures_of(uint32_t uid) {
    const std::string answer = ask("pictures " + std::to_string(uid), "pictures ");
    // -1 sets a missing answer apart from a count of 0. The offset 9 skips "pictures ", as the 7
    // in volume skips "volume ".
    return answer.empty() ? -1 : std::atoi(answer.c_str() + 9);
}

int remote_media_peer::volume() {
    const std::string answer = ask("volume", "volume ");
    return answer.empty() ? -1 : std::atoi(answer.c_str() + 7);
}

// Reads up to the line "end" and drops lines that aren't events. When the 20 s run out, it returns
// what has come so far.
std::vector<std::string> remote_media_peer::events() {
    m_process.write("events\n");
    std::vector<std::string> found;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        while (m_process.canReadLine()) {
            const std::string line = m_process.readLine().trimmed().toStdString();
            if (line == "end") return found;
            if (line.rfind("event ", 0) == 0) found.push_back(line.substr(6));
        }
        m_process.waitForReadyRead(200);
    }
    return found;
}

std::string remote_media_peer::line_starting(const std::string& start) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        while (m_process.canReadLine()) {
            const std::string line = m_process.readLine().trimmed().toStdString();
            // rfind with position 0 tests only the start of the line. Lines after the match stay
            // buffered for the next call.
            if (line.rfind(start, 0) == 0) return line;
        }
        // Short waits let the loop look at the deadline again.
        m_process.waitForReadyRead(200);
    }
    return std::string();
}

}  // namespace VLTest
