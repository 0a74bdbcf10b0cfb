// The web front-end's stand-in: with VELORIN_WEB_SCRIPT naming a script it runs that script
// without a window (see script_runner.h); otherwise it shows its window.
#include "front_window.h"
#include "script_runner.h"

#include <QApplication>
#include <QFile>

int main(int argc, char** argv) {
    const QString script = qEnvironmentVariable("VELORIN_WEB_SCRIPT");
    if (!script.isEmpty()) {
        QCoreApplication application(argc, argv);
        QFile file(script);
        velorin_tools::script_runner runner;
        if (!file.open(QIODevice::ReadOnly) || !runner.load(QString::fromUtf8(file.readAll()))) {
            velorin_tools::print_line("script failed: cannot read " + script);
            return 1;
        }
        runner.start();
        return application.exec();
    }
    QApplication application(argc, argv);
    velorin_tools::front_window window;
    window.show();
    return application.exec();
}
