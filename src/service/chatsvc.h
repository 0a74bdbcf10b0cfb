#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::network {
class DownloadManager;
class UploadManager;
}  // namespace mardusk::velorin::network

namespace mardusk::velorin::service {

// Chat over the board engine's session: sending, the history, the received messages and
// acknowledgements as signals on the GUI thread, and chat file transfers.
class chatsvc : public QObject {
    Q_OBJECT
public:
    static chatsvc* instance();
    ~chatsvc() override;

    // False when the engine did not take the message.
    bool send_chatmsg(const QString& message);
    // The server's reply text as it is; blocks until the engine has it.
    QString get_chat_list(const QString& messageId);

    // The engine's callbacks, on its session thread; the texts are UTF-8.
    static void on_engine_chat_message(const char* text);
    static void on_engine_chat_ack(const char* text);

    void download_file(const QString& filename, const QString& resourceid, const QString& checksum);
    void upload_file(const QString& resourceid, const QString& checksum, const QString& filepath);

    // The chat jobs' reports.
    void raise_download_failed(const QString& resourceId, const QString& reason);
    void raise_download_finished(const QString& resourceId, const QString& filepath);
    void raise_upload_failed(const QString& resourceId, const QString& reason);
    void raise_upload_finished(const QString& response);

signals:
    void on_chatmsg_recvd(QString msg);
    void on_chatmsg_ack_recvd(QString msg);
    void on_downlod_progress(QString resourceid, qulonglong bytes_received, qulonglong total_bytes);
    void on_download_finished(QString resourceId, QString filepath);
    void on_download_failed(QString resourceid, QString reason);
    void on_upload_progress(QString resourceid, qulonglong bytes_received, qulonglong total_bytes);
    void on_upload_finished(QString response);
    void on_upload_failed(QString resourceid, QString reason);

private:
    chatsvc();

    std::unique_ptr<network::UploadManager> m_uploads;
    std::unique_ptr<network::DownloadManager> m_downloads;
    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::service
