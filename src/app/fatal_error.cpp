#include "app/fatal_error.h"

#include "app/app_identity.h"

#include <QApplication>
#include <QMessageBox>

#include <unistd.h>
#include <cstdio>

namespace mardusk::velorin::app {

namespace {

// Platforms without a screen a user could see a box on.
bool has_display() {
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && platform != "offscreen" &&
           platform != "minimal";
}

}  // namespace

void fatal_error(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
    if (has_display()) {
        QMessageBox box(QMessageBox::NoIcon, kAppTitle, text);
        box.exec();
    }
    _exit(1);
}

}  // namespace mardusk::velorin::app
