#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <functional>

namespace velorin_tools {

// The calls the front-end makes to the meeting service (its local stand-in): a login session
// for an account, and the data of a board for the host command "enter_mediaboard".
class meeting_service_client : public QObject {
    Q_OBJECT
public:
    // A failure's result holds only "why": the network's error or the service's message.
    using reply_handler = std::function<void(bool ok, const QJsonObject& result)>;

    explicit meeting_service_client(QObject* parent = nullptr);

    // address: "http://127.0.0.1:<port>".
    void fetch_session(const QString& address, const QString& accountId, reply_handler done);
    void fetch_board(const QString& address, const QString& topicId, const QString& accountId,
                     reply_handler done);

    // The host "login" frame for a session the service gave.
    static QJsonObject login_frame(const QJsonObject& session);

private:
    void fetch(const QString& url, reply_handler done);

    QNetworkAccessManager m_manager;
};

}  // namespace velorin_tools
