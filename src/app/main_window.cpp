/*
 * Wraps the shared root widget in a window and forwards update checks and closing.
 */
#include "app/main_window.h"

#include "platform/updater.h"
#include "util/application_quit.h"
#include "widget/rootwidget.h"

namespace mardusk::velorin::app {

MainWindow::MainWindow() {
    setAttribute(Qt::WA_QuitOnClose);
    // QMainWindow takes ownership here, so the root widget is deleted with this window.
    setCentralWidget(widget::rootwidget::instance());
}

void MainWindow::checkForUpdates() {
    util::updater::instance().check_update_with_ui();
}

void MainWindow::closeEvent(QCloseEvent*) {
    util::quit_application();
}

}  // namespace mardusk::velorin::app
