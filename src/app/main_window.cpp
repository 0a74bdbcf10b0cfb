#include "app/main_window.h"

#include "platform/updater.h"
#include "widget/rootwidget.h"

#include <QCoreApplication>

namespace mardusk::velorin::app {

MainWindow::MainWindow() {
    setAttribute(Qt::WA_QuitOnClose);
    setCentralWidget(widget::rootwidget::instance());
}

void MainWindow::checkForUpdates() {
    util::updater::instance().check_update_with_ui();
}

void MainWindow::closeEvent(QCloseEvent*) {
    QCoreApplication::quit();
}

}  // namespace mardusk::velorin::app
