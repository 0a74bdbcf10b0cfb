#include "platform/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <functional>

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mardusk::velorin::util {

namespace {

// The executable of a process of our user, as /proc shows it now; empty for another user's.
QString own_executable(qint64 pid) {
    const QString proc = QString("/proc/%1").arg(pid);
    struct stat info {};
    if (stat(QFile::encodeName(proc).constData(), &info) != 0 || info.st_uid != getuid())
        return QString();
    return QFileInfo(proc + "/exe").symLinkTarget();
}

// Our program under our user.
bool is_own_program(qint64 pid) {
    const QString exe = own_executable(pid);
    return !exe.isEmpty() && exe == QFileInfo("/proc/self/exe").symLinkTarget();
}

bool has_executable_named(qint64 pid, const QString& name) {
    const QString exe = own_executable(pid);
    return !exe.isEmpty() && QFileInfo(exe).fileName() == name;
}

// Our user's processes with that executable name, in ascending order of their ids.
QList<qint64> processes_named(const QString& name) {
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && has_executable_named(pid, name)) found << pid;
    }
    std::sort(found.begin(), found.end());
    return found;
}

// SIGKILL to the process while it is still the one the check accepts. The descriptor pins the
// process: should it end after the check, the signal goes nowhere rather than to a newcomer that
// took its id.
void kill_checked(qint64 pid, const std::function<bool(qint64)>& check) {
    if (pid <= 1 || pid == getpid()) return;
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (handle < 0) return;
    if (check(pid)) syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
    close(handle);
}

// "0100007F:1F90" (IPv4 address in host order, port in hex) holds that loopback port.
bool is_loopback_endpoint(const QByteArray& endpoint, quint16 port) {
    const QList<QByteArray> parts = endpoint.split(':');
    bool ok = false;
    return parts.size() == 2 && parts[0] == "0100007F" && parts[1].toUInt(&ok, 16) == port && ok;
}

}  // namespace

void kill_process_by_pid(qint64 pid) {
    kill_checked(pid, is_own_program);
}

void kill_process_by_name(const QString& name) {
    for (const qint64 pid : processes_named(name))
        kill_checked(pid, [&name](qint64 id) { return has_executable_named(id, name); });
}

qint64 find_process_by_name(const QString& name) {
    const QList<qint64> found = processes_named(name);
    return found.isEmpty() ? -1 : found.front();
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
