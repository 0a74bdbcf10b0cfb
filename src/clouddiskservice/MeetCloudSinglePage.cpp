/*
 * Requests the cloud-disk file list over a network manager of the page's own and receives the
 * answer in a slot. Each load posts the session identifier, and the reply comes back on the event
 * loop.
 */
#include "clouddiskservice/MeetCloudSinglePage.h"

#include "service/api_svc_base.h"
#include "service/mediaboardsvc.h"
#include "util/server_settings.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTableWidget>

namespace mardusk::velorin::widget {

MeetCloudSinglePage::MeetCloudSinglePage(QWidget* parent)
    : QWidget(parent), m_layout(std::make_unique<QVBoxLayout>()), m_table(new QTableWidget(this)) {
    m_layout->addWidget(m_table);
}

void MeetCloudSinglePage::load(const QString&) {
    // Made and connected on the first load only: connecting again on each load would run the slot
    // several times for one reply.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        connect(m_manager, SIGNAL(finished(QNetworkReply*)), this,
                SLOT(onRequestFinished(QNetworkReply*)));
    }
    QNetworkRequest request(
        QUrl(util::load_server_settings().file + "/FileServer/cloudDisk/fileList"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    m_manager->post(request, service::api_svc_base::form_body(
                                 {{"sessionId", service::mediaboardsvc::instance()->session_id()}})
                                 .toUtf8());
}

void MeetCloudSinglePage::onRequestFinished(QNetworkReply* reply) {
    // Deferred because the reply is still in use while its signal is handled; placed first, it
    // covers the error return too.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) return;
    QJsonDocument::fromJson(reply->readAll());
}

}  // namespace mardusk::velorin::widget
