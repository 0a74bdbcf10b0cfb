#include "support/tests_finished.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <clocale>
#include <cstring>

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

}  // namespace

// Tests of the application's widgets and services: one QApplication per test binary, as in the
// program (OpenGL ES asked for, as the board canvas does).
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "");
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    pin_gl_drivers();
    return VLTest::testsFinished(result);
}
