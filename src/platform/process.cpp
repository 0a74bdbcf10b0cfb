#include "platform/process.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mardusk::velorin::util {

namespace {

// Our program under our user, as /proc shows the process now.
bool is_own_program(qint64 pid) {
    const QString proc = QString("/proc/%1").arg(pid);
    struct stat info {};
    if (stat(QFile::encodeName(proc).constData(), &info) != 0 || info.st_uid != getuid())
        return false;
    const QString exe = QFileInfo(proc + "/exe").symLinkTarget();
    return !exe.isEmpty() && exe == QFileInfo("/proc/self/exe").symLinkTarget();
}

// "0100007F:1F90" (IPv4 address in host order, port in hex) holds that loopback port.
bool is_loopback_endpoint(const QByteArray& endpoint, quint16 port) {
    const QList<QByteArray> parts = endpoint.split(':');
    bool ok = false;
    return parts.size() == 2 && parts[0] == "0100007F" && parts[1].toUInt(&ok, 16) == port && ok;
}

}  // namespace

void kill_process_by_pid(qint64 pid) {
    if (pid <= 1 || pid == getpid()) return;
    // The descriptor pins the process: should it end after the check, the signal goes nowhere
    // rather than to a newcomer that took its id.
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (handle < 0) return;
    if (is_own_program(pid)) syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
    close(handle);
}

long loopback_socket_owner(const QByteArray& table, quint16 local_port, quint16 remote_port) {
    constexpr int kLocalField = 1, kRemoteField = 2, kUidField = 7;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() <= kUidField) continue;
        if (!is_loopback_endpoint(fields[kLocalField], local_port) ||
            !is_loopback_endpoint(fields[kRemoteField], remote_port))
            continue;
        bool ok = false;
        const long uid = fields[kUidField].toLong(&ok);
        if (ok) return uid;
    }
    return -1;
}

long loopback_socket_owner(quint16 local_port, quint16 remote_port) {
    QFile file("/proc/net/tcp");
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return loopback_socket_owner(file.readAll(), local_port, remote_port);
}

}  // namespace mardusk::velorin::util
