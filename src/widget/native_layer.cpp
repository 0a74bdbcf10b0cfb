#include "widget/native_layer.h"

#include "service/ipc_service.h"
#include "service/login_result.h"
#include "service/mediaboardsvc.h"
#include "util/logger.h"
#include "util/settings_files.h"

#include <QGridLayout>
#include <QJsonDocument>

namespace mardusk::velorin::widget {

native_layer* native_layer::instance() {
    static native_layer* layer = new native_layer;
    return layer;
}

native_layer::native_layer() : m_logger(util::logger::make("native_layer")) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void native_layer::login(const QJsonObject& params) {
    const QString params_text = QString::fromUtf8(QJsonDocument(params).toJson());
    m_logger->debug(QString("calling login with data: %1").arg(util::loggable_json(params_text)));
    const int status = service::mediaboardsvc::instance()->login(
        params.value("accountId").toString(), params.value("sessionId").toString());
    if (status != service::login_succeeded) {
        service::ipc_service::instance()->raise_login_failed(status,
                                                             service::login_result_text(status));
        return;
    }
    // QJsonObject keeps its keys sorted, which is the record's own order.
    const QJsonObject record{
        {"accountId", params.value("accountId").toString()},
        {"departmentId", params.value("departmentId").toString()},
        {"name", params.value("name").toString()},
        {"sessionId", params.value("sessionId").toString()},
    };
    util::save_session_data(
        QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    service::ipc_service::instance()->raise_login_succeeded();
}

void native_layer::logout() {
    m_logger->debug("calling logout");
    emit on_leave_mediaboard();
    service::mediaboardsvc::instance()->logout();
}

}  // namespace mardusk::velorin::widget
