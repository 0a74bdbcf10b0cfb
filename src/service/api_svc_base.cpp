/*
 * Sends POST requests to one server address and turns each outcome into a JSON object for the
 * callback. The form and JSON variants only choose the content type and end in post, where the
 * reply is collected and judged when it finishes. The checks run from size through transport error
 * to HTTP status, and the body is parsed only after all three have passed.
 */
#include "service/api_svc_base.h"

#include "network/httpclient.h"
#include "network/json_depth.h"
#include "network/reply_body.h"
#include "util/server_settings.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace mardusk::velorin::service {

namespace {

constexpr int kHttpOk = 200;

QJsonObject failure(int code) {
    return {{"state", false}, {"neterrcode", code}};
}

}  // namespace

api_svc_base::api_svc_base(QObject* parent)
    : api_svc_base(util::load_server_settings().biz + "/MeetingServer", parent) {}

api_svc_base::api_svc_base(const QString& baseAddress, QObject* parent)
    : QObject(parent),
      m_baseAddress(baseAddress),
      m_maxReplyBytes(util::load_server_settings().max_reply_bytes) {}

QString api_svc_base::form_body(const form& fields) {
    QStringList pairs;
    for (const auto& field : fields)
        pairs << field.first + "=" +
                     QString::fromLatin1(QUrl::toPercentEncoding(field.second, ","));
    return pairs.join("&");
}

void api_svc_base::post(const QString& path, const QString& contentType, const QString& body,
                        callback done) {
    QNetworkRequest request(QUrl(m_baseAddress + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = network::httpclient::instance()->post(request, body.toUtf8());
    // Collected until the end: a body that arrives in pieces is parsed once, whole. A reply that
    // outlives its service is only released.
    auto* collected = network::reply_body::watch(reply, m_maxReplyBytes);
    connect(
        reply, &QNetworkReply::finished, reply, [reply, collected, done, self = QPointer(this)] {
            reply->deleteLater();
            if (!self || !done) return;
            // Checked before the reply's own error, so an oversized body reports kTooLarge even if
            // the reply carries an error too.
            if (collected->too_large()) return done(failure(network::reply_body::kTooLarge));
            if (reply->error() != QNetworkReply::NoError) return done(failure(reply->error()));
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != kHttpOk) {
                // The transport worked, so "neterrcode" is 0 here and "httpStatus" tells the
                // cause; the body is not parsed.
                QJsonObject answer = failure(QNetworkReply::NoError);
                answer["httpStatus"] = status;
                return done(answer);
            }
            int cut = 0;
            QJsonObject answer = network::read_json(collected->take(), &cut).object();
            if (cut > 0) answer["cutObjects"] = cut;
            done(answer);
        });
}

void api_svc_base::post_form(const QString& path, const QString& body, callback done) {
    post(path, "application/x-www-form-urlencoded", body, std::move(done));
}

void api_svc_base::post_json(const QString& path, const QString& body, callback done) {
    post(path, "application/json", body, std::move(done));
}

}  // namespace mardusk::velorin::service
