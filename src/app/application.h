#pragma once

class QObject;

namespace mardusk::velorin::app {

// The whole life of the program: start-up, the event loop, shutdown. The exit code.
int run(int argc, char** argv);

// The application's name, version and font, and quitting only when asked.
void set_identity();
// Qt's own texts (file dialogs, the text editors' context menus, standard buttons) in the
// program's language, from Qt's installed translations, for as long as the owner lives; false
// when none could be loaded.
bool install_qt_translations(QObject* owner);
// Installs the TLS defaults (verification on, plus the configured CA file) and the application
// proxy of "settings.json".
void apply_network_defaults();
// Tells the update framework about the program.
void init_updater();
// Starts the web front-end "./web/web" detached; false when it cannot be started.
bool start_host_process();
// Quitting: the update framework is released and the "status" file removed.
void on_about_to_quit();

}  // namespace mardusk::velorin::app
