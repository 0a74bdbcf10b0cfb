#include "app/debug_output.h"

#include "util/logger.h"

#include <QtGlobal>

#include <cstring>
#include <memory>

namespace mardusk::velorin::app {

namespace {

QtMessageHandler g_console = nullptr;

void to_log(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool chatter = type == QtDebugMsg || type == QtInfoMsg;
    if (!chatter || !context.category || std::strcmp(context.category, "default") != 0)
        return g_console(type, context, text);
    // Never destroyed: output may come while the program's statics are destroyed at exit.
    static const auto* const log = new std::shared_ptr<util::logger>(util::logger::make("qt"));
    (*log)->debug(text);
}

}  // namespace

void route_debug_output() {
    g_console = qInstallMessageHandler(&to_log);
}

}  // namespace mardusk::velorin::app
