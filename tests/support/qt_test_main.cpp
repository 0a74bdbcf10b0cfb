#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>

// Tests of the application's widgets and services: one QApplication per test binary, as in the
// program (OpenGL ES asked for, as the board canvas does).
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
