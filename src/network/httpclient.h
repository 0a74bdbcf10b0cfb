#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace mardusk::velorin::network {

// The one HTTP client of the application's side: fetches into memory or into a file, and posts
// for the REST services. Callbacks run on the GUI thread; an empty one is never called. Bodies
// are read as they arrive and never beyond a limit: a longer one fails the request.
class httpclient : public QObject {
    Q_OBJECT
public:
    // A reply that makes no progress for this long fails (as a timed-out operation).
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
    // Far above any QR code or reply the application fetches.
    static constexpr qint64 kDefaultMaxBody = 16 * 1024 * 1024;
    // The head pictures of a room of thousands are fetched a few at a time, not all at once.
    static constexpr int kMaxParallelDownloads = 6;

    static httpclient* instance();
    explicit httpclient(std::chrono::milliseconds timeout = kDefaultTimeout);

    // on_error (the error text) when the reply failed, then on_finished (the body) in any case.
    void get(const QString& url, std::function<void(QByteArray)> on_finished,
             std::function<void(QString)> on_error = {}, qint64 max_bytes = kDefaultMaxBody);
    // Stores the body at path, replacing the file whole: on_done (path) on success; on_fail (the
    // reason) when the reply failed or was longer than max_bytes, leaving an existing file as it
    // was, or when the file cannot be written. Downloads beyond the parallel ones wait their turn.
    void download_file(const QString& path, const QString& url,
                       std::function<void(QString)> on_done, std::function<void(QString)> on_fail,
                       qint64 max_bytes = kDefaultMaxBody);
    // A GET whose body is read under the limit (reply_body::of the reply); the reply deletes
    // itself after its finished signal.
    QNetworkReply* get_reply(const QString& url, qint64 max_bytes);
    // The caller handles the reply and its deletion.
    QNetworkReply* post(QNetworkRequest request, QByteArray body);

private:
    void start_download(const QString& path, const QString& url,
                        std::function<void(QString)> on_done, std::function<void(QString)> on_fail,
                        qint64 max_bytes);
    void start_waiting_downloads();

    QNetworkAccessManager* m_manager;
    std::deque<std::function<void()>> m_waitingDownloads;
    int m_runningDownloads = 0;
};

}  // namespace mardusk::velorin::network
