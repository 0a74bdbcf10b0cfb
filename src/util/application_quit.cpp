#include "util/application_quit.h"

#include <QCoreApplication>

#include <atomic>
#include <memory>

namespace mardusk::velorin::util {

namespace {
std::atomic<bool> begun{false};
}

void quit_application() {
    auto* application = QCoreApplication::instance();
    if (application && !begun.exchange(true)) {
        // Connected last, the end of the quit comes after every service's own handler.
        auto over = std::make_shared<QMetaObject::Connection>();
        *over = QObject::connect(application, &QCoreApplication::aboutToQuit, application, [over] {
            begun = false;
            QObject::disconnect(*over);
        });
    }
    QCoreApplication::quit();
}

bool quit_begun() {
    return begun;
}

}  // namespace mardusk::velorin::util
