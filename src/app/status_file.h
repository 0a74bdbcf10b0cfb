#pragma once

#include <QJsonObject>

namespace mardusk::velorin::app {

// The "status" file in the working folder tells the next run whether this one still serves a
// front-end: {"pid": <process id>, "alive": <bool>}.
constexpr char kStatusFileName[] = "status";

// An empty object when the file is missing, unreadable or not a JSON object.
QJsonObject read_status_file();
// Indented JSON, replacing the file whole; nothing happens when it cannot be written or is a
// symbolic link.
void write_status_file(const QJsonObject& status);
// {"pid": this process, "alive": alive}.
QJsonObject own_status(bool alive);

}  // namespace mardusk::velorin::app
