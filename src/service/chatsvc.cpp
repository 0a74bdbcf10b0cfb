/*
 * Sends chat messages and fetches history through the engine, using the session and room that the
 * board service holds at the time of the call. Messages and acknowledgements come back on the
 * engine's thread and are queued to the GUI thread before their signals are emitted. File
 * transfers are handed as jobs to two managers, and the jobs report back through the raise methods
 * or by emitting the progress signals themselves.
 */
#include "service/chatsvc.h"

#include "io/velorin_business_interface.h"
#include "network/download_manager.h"
#include "network/upload_manager.h"
#include "service/chat_jobs.h"
#include "service/gui_thread.h"
#include "service/mediaboardsvc.h"
#include "util/logger.h"

#include <QCoreApplication>

namespace mardusk::velorin::service {

chatsvc* chatsvc::instance() {
    static chatsvc service;
    return &service;
}

chatsvc::chatsvc()
    : m_uploads(std::make_unique<network::UploadManager>()),
      m_downloads(std::make_unique<network::DownloadManager>()),
      m_logger(util::logger::make("chatsvc")) {
    // The transfers' network managers go with the application object: left to this instance's
    // end among the other statics, their threads' timers fired into an application already gone.
    qAddPostRoutine([] {
        // Both managers are null from here on, and the transfer methods use them unchecked, so no
        // transfer may be started once the application object is being destroyed.
        instance()->m_uploads.reset();
        instance()->m_downloads.reset();
    });
}

// Defaulted here because the header only forward-declares the managers, and their unique_ptr
// members need the complete types to delete them.
chatsvc::~chatsvc() = default;

bool chatsvc::send_chatmsg(const QString& message) {
    m_logger->debug("calling send_chatmsg with data: " + message);
    // The engine answers with a number; anything but 0 counts as queued, which says nothing yet of
    // delivery.
    const bool queued =
        VLIO::VelorinBusinessInterface::sendChatMessage(
            mediaboardsvc::instance()->session_id().toStdString(), message.toStdString()) != 0;
    if (!queued) m_logger->warn("the chat message was not sent: no open session");
    return queued;
}

QString chatsvc::get_chat_list(const QString& messageId) {
    const auto* board = mediaboardsvc::instance();
    return QString::fromStdString(VLIO::VelorinBusinessInterface::getChatList(
        board->session_id().toStdString(), board->room_id().toStdString(),
        messageId.toStdString()));
}

void chatsvc::on_engine_chat_message(const char* text) {
    // The text is copied into a QString before the work is queued, so the engine's pointer need
    // not outlive this call.
    on_gui_thread(
        [message = QString::fromUtf8(text)] { emit instance()->on_chatmsg_recvd(message); });
}

void chatsvc::on_engine_chat_ack(const char* text) {
    on_gui_thread(
        [message = QString::fromUtf8(text)] { emit instance()->on_chatmsg_ack_recvd(message); });
}

void chatsvc::download_file(const QString& filename, const QString& resourceid,
                            const QString& checksum) {
    m_logger->debug(
        QString("calling download_file with params, resourceid: %1, checksum: %2, filename: %3")
            .arg(resourceid, checksum, filename));
    // The job is shared with the manager, since this method returns without waiting for the
    // transfer to end.
    m_downloads->download(
        std::make_shared<DownloadJobInfoChat>(filename, resourceid, checksum, QString()));
}

void chatsvc::upload_file(const QString& resourceid, const QString& checksum,
                          const QString& filepath) {
    m_logger->debug(
        QString("calling upload_file with params, resourceid: %1, checksum: %2, filepath: %3")
            .arg(resourceid, checksum, filepath));
    m_uploads->upload(std::make_shared<UploadJobInfoChat>(filepath, resourceid, checksum));
}

void chatsvc::raise_download_failed(const QString& resourceId, const QString& reason) {
    m_logger->debug(
        QString("raise download_failed event, resourceid: %1, reason: %2").arg(resourceId, reason));
    emit on_download_failed(resourceId, reason);
}

void chatsvc::raise_download_finished(const QString& resourceId, const QString& filepath) {
    m_logger->debug(QString("raise download_finished event, resourceid: %1, filepath: %2")
                        .arg(resourceId, filepath));
    emit on_download_finished(resourceId, filepath);
}

void chatsvc::raise_upload_failed(const QString& resourceId, const QString& reason) {
    m_logger->debug(
        QString("raise upload_failed event, resourceid: %1, reason: %2").arg(resourceId, reason));
    emit on_upload_failed(resourceId, reason);
}

void chatsvc::raise_upload_finished(const QString& response) {
    m_logger->debug(QString("raise upload_finished event, response %1").arg(response));
    emit on_upload_finished(response);
}

}  // namespace mardusk::velorin::service
