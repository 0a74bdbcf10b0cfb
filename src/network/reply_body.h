#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

namespace mardusk::velorin::network {

// The body of a reply, taken as it arrives and never more than a limit. Qt would otherwise keep
// a body of any length in memory: a reply that declares or sends more than the limit is aborted
// at once, so that no server holds more of the program's memory (or disk) than that.
class reply_body : public QObject {
    Q_OBJECT
public:
    // What a caller reports for a reply that was too large.
    static constexpr QNetworkReply::NetworkError kTooLarge = QNetworkReply::UnknownContentError;

    // Watches the reply from now on (before any of its data was read), as the reply's child.
    // With a sink (an open device), the body goes there as it arrives instead of into memory; a
    // write that fails aborts the reply.
    static reply_body* watch(QNetworkReply* reply, qint64 max_bytes, QIODevice* sink = nullptr);
    // The watcher of a watched reply.
    static reply_body* of(QNetworkReply* reply);

    // Everything received so far; the whole body once the reply has finished without error.
    // With a sink: nothing, once what arrived is written there.
    QByteArray take();
    bool too_large() const { return m_tooLarge; }
    bool sink_failed() const { return m_sinkFailed; }

private:
    reply_body(QNetworkReply* reply, qint64 max_bytes, QIODevice* sink);
    void read_available();
    void refuse_if_declared_larger(qint64 declared);
    void refuse();

    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    QIODevice* m_sink;
    QByteArray m_body;
    qint64 m_received = 0;
    bool m_tooLarge = false;
    bool m_sinkFailed = false;
};

}  // namespace mardusk::velorin::network
