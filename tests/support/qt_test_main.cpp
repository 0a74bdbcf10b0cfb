#include "support/failure_recap.h"
#include "support/tests_finished.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <clocale>
#include <cstring>
#include <memory>

namespace {

// Mesa unloads its DRI driver when the X connection closes, before the leak checker runs; the
// driver's own allocations for a shown GL window would then come from an unnamed module that no
// suppression can match. Pinning the loaded drivers keeps them named.
void pin_gl_drivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// A message box that a test stopped waiting for (a reply late under load) runs its own event loop
// inside the next test's waits, and nothing would answer it: the run would hang instead of fail.
// A box left open a minute fails the test that is running and is closed.
void close_unanswered_boxes(QApplication& app) {
    struct Shown {
        QPointer<QMessageBox> box;
        QElapsedTimer since;
    };
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [shown = std::make_shared<Shown>()] {
        auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (modal != shown->box) {
            shown->box = modal;
            shown->since.start();
        } else if (modal && shown->since.elapsed() > 60000) {
            ADD_FAILURE() << "a message box nobody answered: " << modal->text().toStdString();
            modal->reject();
        }
    });
    poll->start(1000);
}

}  // namespace

// Tests of the application's widgets and services: one QApplication per test binary, as in the
// program (OpenGL ES asked for, as the board canvas does).
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QApplication app(argc, argv);
    close_unanswered_boxes(app);
    std::setlocale(LC_ALL, "");
    testing::InitGoogleTest(&argc, argv);
    VLTest::recapFailuresAtTheEnd();
    const int result = RUN_ALL_TESTS();
    pin_gl_drivers();
    return VLTest::testsFinished(result);
}
