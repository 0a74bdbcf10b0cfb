/*
 * Carries JSON frames between this process and a program on the same machine over a WebSocket, and
 * logs them to stdout. Incoming text is printed, parsed and handed on as event_received; outgoing
 * frames are printed and then written. Opening returns at once, and the connected signal tells
 * when frames can pass.
 */
#include "host_link_client.h"

#include <QJsonDocument>
#include <QUrl>

#include <cstdio>

namespace velorin_tools {

namespace {

constexpr quint16 kDefaultPort = 38400;

// Accepts 1 to 65535: "40001" is used, while an unset variable, "abc", "0" or "70000" gives the
// default.
quint16 host_link_port() {
    bool ok = false;
    const uint port = qEnvironmentVariable("VELORIN_HOST_LINK_PORT").toUInt(&ok);
    return ok && port > 0 && port <= 0xffff ? static_cast<quint16>(port) : kDefaultPort;
}

// Valid JSON is written anew without line breaks between its parts; other text is printed as it
// came.
QString one_line(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isNull() ? text : QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

}  // namespace

void print_line(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

host_link_client::host_link_client(QObject* parent) : QObject(parent) {
    connect(&m_socket, &QWebSocket::connected, this, &host_link_client::connected);
    connect(&m_socket, &QWebSocket::disconnected, this, &host_link_client::disconnected);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        // Printed before the signal, so that the log shows a frame ahead of the answers its
        // handlers send.
        print_line("<< " + one_line(text));
        emit event_received(QJsonDocument::fromJson(text.toUtf8()).object());
    });
}

void host_link_client::open() {
    m_socket.open(QUrl(QString("ws://127.0.0.1:%1").arg(host_link_port())));
}

void host_link_client::close() {
    m_socket.close();
}

void host_link_client::send(const QJsonObject& frame) {
    const QString text = QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    print_line(">> " + text);
    m_socket.sendTextMessage(text);
}

}  // namespace velorin_tools
