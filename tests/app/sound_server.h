#pragma once

#include "support/temp_dir.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace VLTest {

// A sound server of the test's own with one null sink as its default playback device (its
// monitor the default recording device), which this process talks to while it runs.
class SoundServer {
public:
    static constexpr const char* kSink = "velorin_test";

    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool started();
    void stop();
    // The server's socket, which PULSE_SERVER names as "unix:" and the path.
    std::string socket_path() const;
    // What pactl answers, talking to this server, in its untranslated texts.
    static QString pactl(const QStringList& arguments);
    // The sink's volume line, and whether its mute flag is set.
    static QString volume();
    static bool muted(const QString& sink = kSink);
    // Another null sink, made the default playback device: a headset plugged in.
    static bool plug_in(const QString& sink);

private:
    TempDir m_dir;
    QProcess m_server;
    QByteArray m_previous;
};

}  // namespace VLTest
