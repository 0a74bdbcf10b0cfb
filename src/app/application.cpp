#include "app/application.h"

#include "app/app_identity.h"
#include "app/debug_output.h"
#include "app/fatal_error.h"
#include "app/main_window.h"
#include "app/status_file.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/speaker_switch.h"
#include "platform/updater.h"
#include "service/ipc_service.h"
#include "util/proxy_settings.h"
#include "util/server_settings.h"
#include "util/settings_files.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QNetworkProxy>
#include <QOpenGLContext>
#include <QProcess>
#include <QSslConfiguration>
#include <QThread>
#include <QTranslator>

// The resource tree is compiled into the application library, which a static link drops unless
// something names it; Qt's macro must be used outside any namespace.
static void register_resources() {
    Q_INIT_RESOURCE(velorin);
    Q_INIT_RESOURCE(panels);
    Q_INIT_RESOURCE(board_tools);
    Q_INIT_RESOURCE(meeting_window);
}

namespace mardusk::velorin::app {

namespace {

constexpr char kAppcastUrl[] = "https://velorin.mardusk.com/update/appcast.xml";
constexpr char kHostProgram[] = "./web/web";
// Time for the killed run's port to be released before this run binds it.
constexpr int kStaleRunWaitSeconds = 2;

// A run that lost its front-end without exiting still holds the host link's port.
void end_stale_run() {
    const QJsonObject status = read_status_file();
    if (status.isEmpty() || status.value("alive").toBool()) return;
    // Process ids fit an int; anything else in the file reads as 0, which names no process.
    util::kill_process_by_pid(status.value("pid").toInt());
    QThread::sleep(kStaleRunWaitSeconds);
}

void release_current_gl_context() {
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
}

}  // namespace

void set_identity() {
    // Board windows come and go; only the front-end's "quit" or the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationVersion(kAppVersion);
    QApplication::setApplicationName(kAppName);
    QFont font = QApplication::font();
    font.setFamily(kFontFamily);
    font.setPointSize(kFontPointSize);
    QApplication::setFont(font);
}

bool install_qt_translations(QObject* owner) {
    const QLocale language(QString::fromLatin1(kAppLocale));
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    bool any = false;
    // The translator installed last is asked first: the widgets' own catalog ("qtbase") before
    // the older catalog of all modules ("qt").
    for (const char* catalog : {"qt", "qtbase"}) {
        // A translator removes itself from the application when it goes.
        auto* translator = new QTranslator(owner);
        if (translator->load(language, QString::fromLatin1(catalog), "_", folder) &&
            QCoreApplication::installTranslator(translator))
            any = true;
        else
            delete translator;
    }
    return any;
}

void apply_network_defaults() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QString ca_file = util::load_server_settings().tls_ca_file;
    if (!ca_file.isEmpty()) tls.addCaCertificates(ca_file);
    QSslConfiguration::setDefaultConfiguration(tls);

    const auto proxy = util::proxy_settings::read(util::load_global_settings());
    QNetworkProxy::setApplicationProxy(proxy.to_network_proxy());
}

void init_updater() {
    register_resources();
    util::updater& updater = util::updater::instance();
    updater.set_appcast_url(kAppcastUrl);
    updater.set_app_details(kCompanyName, kAppName, kAppVersion);
    QFile key(":/dsa_pub.pem");
    key.open(QIODevice::ReadOnly);
    updater.set_dsa_pub_pem(key.readAll());
    updater.init();
}

bool start_host_process() {
    return QProcess::startDetached(kHostProgram, {});
}

void on_about_to_quit() {
    util::platform_speaker_switch().stop();
    util::give_speaker_back();
    util::updater::instance().cleanup();
    QFile::remove(kStatusFileName);
}

int run(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QApplication application(argc, argv);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &on_about_to_quit);
    // After the windows went, before Qt ends the GUI thread's data: a board canvas that never
    // showed (the quit came while it opened) leaves its context current, and Qt's own end of that
    // context then records it anew in data nothing frees any more.
    qAddPostRoutine(&release_current_gl_context);
    route_debug_output();
    set_identity();
    install_qt_translations(&application);

    apply_network_defaults();
    init_updater();

    MainWindow window;
    window.setWindowTitle(kAppTitle);
    window.hide();

    end_stale_run();
    if (!service::ipc_service::instance()->listen()) fatal_error("应用初始化失败 (端口已占用)");
    if (!start_host_process()) fatal_error("应用初始化失败 (子组件丢失)");
    write_status_file(own_status(true));
    return QApplication::exec();
}

}  // namespace mardusk::velorin::app
