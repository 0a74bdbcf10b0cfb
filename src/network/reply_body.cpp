#include "network/reply_body.h"

#include <algorithm>
#include <utility>

namespace mardusk::velorin::network {

namespace {

// Qt's network thread stops reading from the socket once this much waits for the reply's
// reader, so that a busy GUI thread never lets a fast server queue up more.
constexpr qint64 kReadBuffer = 256 * 1024;

}  // namespace

reply_body* reply_body::watch(QNetworkReply* reply, qint64 max_bytes, QIODevice* sink) {
    return new reply_body(reply, max_bytes, sink);
}

reply_body* reply_body::of(QNetworkReply* reply) {
    return reply->findChild<reply_body*>(QString(), Qt::FindDirectChildrenOnly);
}

reply_body::reply_body(QNetworkReply* reply, qint64 max_bytes, QIODevice* sink)
    : QObject(reply), m_reply(reply), m_maxBytes(max_bytes), m_sink(sink) {
    reply->setReadBufferSize(std::min(kReadBuffer, max_bytes + 1));
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        bool known = false;
        const qint64 declared =
            m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known) refuse_if_declared_larger(declared);
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64, qint64 total) { refuse_if_declared_larger(total); });
    connect(reply, &QNetworkReply::readyRead, this, &reply_body::read_available);
}

void reply_body::refuse_if_declared_larger(qint64 declared) {
    if (declared > m_maxBytes) refuse();
}

void reply_body::read_available() {
    if (m_tooLarge || m_sinkFailed) return;
    const qint64 available = m_reply->bytesAvailable();
    if (m_received + available > m_maxBytes) return refuse();
    const QByteArray chunk = m_reply->read(available);
    m_received += chunk.size();
    if (!m_sink) {
        m_body += chunk;
    } else if (m_sink->write(chunk) != chunk.size()) {
        m_sinkFailed = true;
        m_reply->abort();
    }
}

void reply_body::refuse() {
    if (m_tooLarge) return;
    m_tooLarge = true;
    m_body.clear();
    m_body.squeeze();
    // Ends the reply now: its error and finished signals come from inside this call.
    m_reply->abort();
}

QByteArray reply_body::take() {
    read_available();
    return std::exchange(m_body, QByteArray());
}

}  // namespace mardusk::velorin::network
