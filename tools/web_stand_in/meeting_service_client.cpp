/*
 * Asks the meeting service for sessions and boards over HTTP GET and reduces each answer to
 * success with a result or failure with a reason. Both public calls only build a URL; fetch()
 * sends it and calls the handler later from the event loop, so callers must not expect a result on
 * return.
 */
#include "meeting_service_client.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrlQuery>

namespace velorin_tools {

meeting_service_client::meeting_service_client(QObject* parent) : QObject(parent) {}

void meeting_service_client::fetch_session(const QString& address, const QString& accountId,
                                           reply_handler done) {
    QUrlQuery query;
    query.addQueryItem("accountId", accountId);
    fetch(address + "/Demo/session?" + query.toString(QUrl::FullyEncoded), std::move(done));
}

void meeting_service_client::fetch_board(const QString& address, const QString& topicId,
                                         const QString& accountId, reply_handler done) {
    QUrlQuery query;
    query.addQueryItem("topicId", topicId);
    query.addQueryItem("accountId", accountId);
    fetch(address + "/Demo/board?" + query.toString(QUrl::FullyEncoded), std::move(done));
}

QJsonObject meeting_service_client::login_frame(const QJsonObject& session) {
    return {{"method", "login"}, {"params", session}};
}

void meeting_service_client::fetch(const QString& url, reply_handler done) {
    QNetworkReply* reply = m_manager.get(QNetworkRequest(QUrl(url)));
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
        // Scheduled first so that it covers each return below; the reply must not be deleted
        // directly while its own signal is running.
        reply->deleteLater();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        if (reply->error() != QNetworkReply::NoError)
            return done(false, {{"why", reply->errorString()}});
        // A missing state, or one that is not a boolean, counts as a refusal too.
        if (!answer.value("state").toBool())
            return done(false, {{"why", answer.value("message").toString("refused")}});
        // A result that is not an object reaches the handler as an empty one, still with success.
        done(true, answer.value("result").toObject());
    });
}

}  // namespace velorin_tools
