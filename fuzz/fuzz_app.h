#pragma once

#include <QJsonObject>
#include <QtGlobal>

// The application for its fuzz targets, started once per process: a home and a configuration
// folder of its own (every server at a port of 127.0.0.1 where nothing listens), the offscreen
// platform, and every Qt request sent to a proxy on 127.0.0.1 where nothing listens, so that no
// address that a fuzzed input names is ever reached.
void startFuzzApplication(int* argc, char*** argv, const QJsonObject& settings = {});
// Requests to this port of 127.0.0.1 go straight to it (a target's own server).
void allowFuzzServer(quint16 port);
// Runs the event loop for a moment: what the input posted is handled.
void settleFuzzApplication(int ms = 0);
