#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace mardusk::velorin::network {

// The one HTTP client of the application's side: fetches into memory or into a file, and posts
// for the REST services. Callbacks run on the GUI thread; an empty one is never called.
class httpclient : public QObject {
    Q_OBJECT
public:
    // A reply that has not finished by then fails (as a timed-out operation).
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

    static httpclient* instance();
    explicit httpclient(std::chrono::milliseconds timeout = kDefaultTimeout);

    // on_error (the error text) when the reply failed, then on_finished (the body) in any case.
    void get(const QString& url, std::function<void(QByteArray)> on_finished,
             std::function<void(QString)> on_error = {});
    // Stores the body at path: on_done (path) on success; on_fail (the reason) when the reply
    // failed, leaving an existing file as it was, or when the file cannot be written.
    void download_file(const QString& path, const QString& url,
                       std::function<void(QString)> on_done, std::function<void(QString)> on_fail);
    // The caller handles the reply and its deletion.
    QNetworkReply* post(QNetworkRequest request, QByteArray body);

private:
    QNetworkReply* send_get(const QString& url);

    QNetworkAccessManager* m_manager;
};

}  // namespace mardusk::velorin::network
