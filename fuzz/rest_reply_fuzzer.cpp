// Replies of the meeting server as the Qt side reads them: the input is the whole HTTP response
// of a local server, read by the REST base (with a body limit of 4 KB, so that seeds reach it)
// into the reply object, which then goes through its callers' readers: the meeting-mode data,
// the contact rows and the user of a search.
#include "fuzz_app.h"

#include "model/contacts_item_model.h"
#include "model/user.h"
#include "service/api_svc_base.h"
#include "service/mediaboardsvc.h"
#include "view/contacts_lists.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>

using mardusk::velorin::service::api_svc_base;
using mardusk::velorin::service::mediaboardsvc;

namespace {

constexpr int kReplyLimit = 4096;
// A response that is whole ends with the server's close; this is only a guard, generous enough
// for a loaded machine: a request left in flight when the input ends is counted as leaked.
constexpr int kMostWaitMs = 60000;

QTcpServer* g_server = nullptr;
QByteArray g_response;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv, {{"maxReplyBytes", kReplyLimit}});
    g_server = new QTcpServer;
    g_server->listen(QHostAddress::LocalHost, 0);
    allowFuzzServer(g_server->serverPort());
    // Each connection is answered with the input once its request has arrived, then closed.
    QObject::connect(g_server, &QTcpServer::newConnection, [] {
        QTcpSocket* socket = g_server->nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write(g_response);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_response = QByteArray(reinterpret_cast<const char*>(data), int(size));
    api_svc_base service(QString("http://127.0.0.1:%1").arg(g_server->serverPort()), nullptr);
    bool answered = false;
    QJsonObject reply;
    service.post_form("/meeting/getMeetingModeInfo", "sessionId=s", [&](QJsonObject object) {
        reply = object;
        answered = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!answered && clock.elapsed() < kMostWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QJsonValue result = reply.value("result");
    mediaboardsvc::instance()->init_meeting_mode(result.toObject());
    delete mardusk::velorin::view::make_contacts_model(result.toArray(), nullptr);
    mardusk::velorin::model::user::from_json(result.toObject());
    settleFuzzApplication();
    return 0;
}
