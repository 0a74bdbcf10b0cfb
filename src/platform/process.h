#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace mardusk::velorin::util {

// Ends (SIGKILL) the process with that id, but only when it is another run of this very program
// under this user: a stale "status" file may name an id the system has since given to something
// else. Nothing happens otherwise.
void kill_process_by_pid(qint64 pid);
// Ends (SIGKILL) every process of this user, this one aside, whose executable's file name is
// exactly that name.
void kill_process_by_name(const QString& name);
// The id of the first process of this user whose executable's file name is exactly that name,
// or -1.
qint64 find_process_by_name(const QString& name);

// The user owning the TCP socket 127.0.0.1:local_port connected to 127.0.0.1:remote_port, by
// the kernel's table of IPv4 sockets ("/proc/net/tcp" text); -1 when the table has none.
long loopback_socket_owner(const QByteArray& table, quint16 local_port, quint16 remote_port);
long loopback_socket_owner(quint16 local_port, quint16 remote_port);

}  // namespace mardusk::velorin::util
