#include <QGuiApplication>

#include "support/failure_recap.h"
#include "support/fresh_erasures.h"
#include "support/tests_finished.h"

#include <gtest/gtest.h>

#include <clocale>

// GL tests need a GUI application (the xcb platform under Xvfb) and ask Qt for OpenGL ES, as the
// board canvas does.
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_ALL, "");
    testing::InitGoogleTest(&argc, argv);
    VLTest::recapFailuresAtTheEnd();
    VLTest::freshErasuresPerTest();
    return VLTest::testsFinished(RUN_ALL_TESTS());
}
