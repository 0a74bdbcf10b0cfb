#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

namespace mardusk::velorin::network {

// The body of a reply, taken as it arrives and never more than a limit. Qt would otherwise keep
// a body of any length in memory: a reply that declares or sends more than the limit is aborted
// at once, so that no server holds more of the program's memory than that.
class reply_body : public QObject {
    Q_OBJECT
public:
    // What a caller reports for a reply that was too large.
    static constexpr QNetworkReply::NetworkError kTooLarge = QNetworkReply::UnknownContentError;

    // Watches the reply from now on (before any of its data was read), as the reply's child.
    static reply_body* watch(QNetworkReply* reply, qint64 max_bytes);
    // The watcher of a watched reply.
    static reply_body* of(QNetworkReply* reply);

    // Everything received so far; the whole body once the reply has finished without error.
    QByteArray take();
    bool too_large() const { return m_tooLarge; }

private:
    reply_body(QNetworkReply* reply, qint64 max_bytes);
    void read_available();
    void refuse_if_declared_larger(qint64 declared);
    void refuse();

    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    QByteArray m_body;
    bool m_tooLarge = false;
};

}  // namespace mardusk::velorin::network
