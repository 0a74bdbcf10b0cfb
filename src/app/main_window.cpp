#include "app/main_window.h"

#include "platform/updater.h"
#include "widget/native_layer.h"

#include <QCoreApplication>

namespace mardusk::velorin::app {

MainWindow::MainWindow() {
    setAttribute(Qt::WA_QuitOnClose);
    setCentralWidget(widget::native_layer::instance());
}

void MainWindow::checkForUpdates() {
    util::updater::instance().check_update_with_ui();
}

void MainWindow::closeEvent(QCloseEvent*) {
    QCoreApplication::quit();
}

}  // namespace mardusk::velorin::app
