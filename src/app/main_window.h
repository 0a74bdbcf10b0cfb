#pragma once

#include <QMainWindow>

namespace mardusk::velorin::app {

// The program's hidden main window: it hosts the host command handlers and is never shown;
// closing it quits the program.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

public slots:
    void checkForUpdates();

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace mardusk::velorin::app
