#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

namespace mardusk::velorin::service {

// Base of the REST services of the meeting server ("biz" + "/MeetingServer"). Every reply reaches
// the callback once, on the GUI thread, when the reply has finished: the server's JSON object,
// or {"state": false, "neterrcode": <QNetworkReply::NetworkError>} on a transport failure, with
// "httpStatus" added when the server answered with another status than 200. A body longer than
// the settings' "maxReplyBytes" is not read on: the request fails with the code
// network::reply_body::kTooLarge. A body nested deeper than the JSON reader takes is read down
// to network::kJsonReadDepth levels, deeper values as null, and "cutObjects" added: how many
// objects were left out. A reply that comes after the service is gone is dropped.
class api_svc_base : public QObject {
    Q_OBJECT
public:
    using callback = std::function<void(QJsonObject)>;
    using form = QList<QPair<QString, QString>>;

    explicit api_svc_base(QObject* parent = nullptr);
    // The same calls against another server's base address.
    api_svc_base(const QString& baseAddress, QObject* parent);

    void post(const QString& path, const QString& contentType, const QString& body, callback done);
    void post_form(const QString& path, const QString& body, callback done);
    void post_json(const QString& path, const QString& body, callback done);

    // "k=v&..." with every value percent-encoded as UTF-8, "," kept (it separates list members).
    static QString form_body(const form& fields);

private:
    QString m_baseAddress;
    qint64 m_maxReplyBytes;
};

}  // namespace mardusk::velorin::service
