// Host-link frames as anything that reaches the host link may send them, into the server's
// dispatch and the command handlers. Left out: "login", "logout" and "quit", which need a meeting
// server or end the run. An "enter_mediaboard" frame goes to the board service's entry (the room
// from the params, the topic refused by a server that is not there) without a board window.
#include "fuzz_app.h"

#include "service/ipc_service.h"
#include "service/mediaboardsvc.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using mardusk::velorin::service::ipc_service;
using mardusk::velorin::service::mediaboardsvc;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString frame = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QJsonObject parsed = QJsonDocument::fromJson(frame.toUtf8()).object();
    const QString method = parsed.value("method").toString().toLower();
    if (method == "login" || method == "logout" || method == "quit") return 0;
    if (method == "enter_mediaboard") {
        mediaboardsvc::instance()->enter_mediaboard(parsed.value("params").toObject(), [](bool) {});
        return 0;
    }
    ipc_service::instance()->process_message(frame);
    settleFuzzApplication();
    return 0;
}
