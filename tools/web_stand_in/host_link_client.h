#pragma once

#include <QJsonObject>
#include <QObject>
#include <QWebSocket>

namespace velorin_tools {

// The front-end's end of the host link: sends method frames, receives event frames, and prints
// every frame to stdout (">> " sent, "<< " received) on one line.
class host_link_client : public QObject {
    Q_OBJECT
public:
    explicit host_link_client(QObject* parent = nullptr);

    // 127.0.0.1 at VELORIN_HOST_LINK_PORT, else 38400.
    void open();
    void close();
    bool is_open() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QJsonObject& frame);

signals:
    void connected();
    void disconnected();
    void event_received(const QJsonObject& frame);

private:
    QWebSocket m_socket;
};

// Prints one line to stdout at once, so that a reader sees frames as they pass.
void print_line(const QString& line);

}  // namespace velorin_tools
