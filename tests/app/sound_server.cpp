/*
 * Runs a private PulseAudio server and points this process at it through PULSE_SERVER, which the
 * pactl children inherit. The constructor only launches the server, so started() has to return
 * true before the queries mean anything. The destructor stops the server and puts the earlier
 * value back.
 */
#include "app/sound_server.h"

#include "app/app_fixture.h"

#include <QProcessEnvironment>

namespace VLTest {

SoundServer::SoundServer() : m_previous(qgetenv("PULSE_SERVER")) {
    // File names are appended directly to this path, so it has to end with a slash.
    const QString home = QString::fromStdString(m_dir.path());
    writeFile(
        m_dir.file("default.pa"),
        "load-module module-native-protocol-unix auth-anonymous=1 socket=" + m_dir.file("native") +
            "\n" + "load-module module-null-sink sink_name=" + kSink + "\n" + "set-default-sink " +
            kSink + "\n" + "set-default-source " + kSink + ".monitor\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "config");
    environment.insert("PULSE_RUNTIME_PATH", home + "runtime");
    environment.insert("PULSE_STATE_PATH", home + "state");
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Staying in the foreground keeps the server a child that stop() can kill, and the idle time
    // of -1 keeps it running without clients.
    m_server.start("pulseaudio",
                   {"-n", "-F", home + "default.pa", "--daemonize=no", "--exit-idle-time=-1",
                    "--use-pid-file=false", "--log-target=stderr", "--log-level=error"});
    qputenv("PULSE_SERVER", QByteArray::fromStdString("unix:" + socket_path()));
}

SoundServer::~SoundServer() {
    stop();
    qputenv("PULSE_SERVER", m_previous);
}

bool SoundServer::started() {
    // A started process may not listen yet, so pactl is asked until the server answers.
    return m_server.waitForStarted() &&
           wait_until([&] { return pactl({"info"}).contains("Server String"); });
}

void SoundServer::stop() {
    m_server.kill();
    m_server.waitForFinished();
}

std::string SoundServer::socket_path() const {
    return m_dir.file("native");
}

QString SoundServer::pactl(const QStringList& arguments) {
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // started() and muted() search for English words in the answer.
    environment.insert("LC_ALL", "C");
    client.setProcessEnvironment(environment);
    client.start("pactl", arguments);
    client.waitForFinished();
    return QString::fromUtf8(client.readAllStandardOutput());
}

QString SoundServer::volume() {
    return pactl({"get-sink-volume", kSink}).section('\n', 0, 0);
}

bool SoundServer::muted(const QString& sink) {
    return pactl({"get-sink-mute", sink}).contains("Mute: yes");
}

bool SoundServer::plug_in(const QString& sink) {
    pactl({"load-module", "module-null-sink", "sink_name=" + sink});
    pactl({"set-default-sink", sink});
    // Asking the server back shows whether both commands took effect, since their own results are
    // not looked at.
    return pactl({"get-default-sink"}).trimmed() == sink;
}

}  // namespace VLTest
