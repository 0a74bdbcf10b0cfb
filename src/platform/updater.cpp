/*
 * Appends each call to m_calls in the shared instance and stores the two values that have getters;
 * the application details survive only in the recorded text.
 */
#include "platform/updater.h"

namespace mardusk::velorin::util {

updater& updater::instance() {
    static updater the_updater;
    return the_updater;
}

void updater::set_appcast_url(const QString& url) {
    m_calls << "set_appcast_url";
    m_appcastUrl = url;
}

void updater::set_app_details(const QString& company, const QString& app, const QString& version) {
    // One arg call fills all three places at once, so a "%2" inside the company name is not
    // replaced.
    m_calls << QString("set_app_details(%1,%2,%3)").arg(company, app, version);
}

void updater::set_dsa_pub_pem(const QByteArray& pem) {
    m_calls << "set_dsa_pub_pem";
    m_dsaPubPem = pem;
}

void updater::init() {
    m_calls << "init";
}

void updater::check_update_with_ui() {
    m_calls << "check_update_with_ui";
}

void updater::cleanup() {
    m_calls << "cleanup";
}

}  // namespace mardusk::velorin::util
