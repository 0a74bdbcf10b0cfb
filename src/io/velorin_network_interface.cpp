/*
 * Passes the application's session callbacks and its ping on to the session that the service holds
 * at the moment of the call. The calls take a shared pointer to it first, so a session replaced
 * meanwhile stays alive until the call returns. Without a session they do nothing and remember
 * nothing: a callback set before the service's init is lost, and one set on an earlier session
 * does not move to its successor.
 */
#include "io/velorin_network_interface.h"

#include "io/velorin_service.h"
#include "session/session.h"

namespace VLIO {

VelorinNetworkInterface& VelorinNetworkInterface::instance() {
    static VelorinNetworkInterface facade;
    return facade;
}

void VelorinNetworkInterface::setSessionErrorCallback(ErrorCallback callback) {
    if (const auto session = VelorinService::instance().getSession())
        session->on_error.connect(callback);
}

void VelorinNetworkInterface::clearSessionErrorCallback(ErrorCallback callback) {
    if (const auto session = VelorinService::instance().getSession())
        session->on_error.disconnect(callback);
}

void VelorinNetworkInterface::setRegisteredCallback(PlainCallback callback) {
    if (const auto session = VelorinService::instance().getSession())
        session->on_registered.connect(callback);
}

void VelorinNetworkInterface::setSpareCallback1(PlainCallback callback) {
    if (const auto session = VelorinService::instance().getSession())
        session->on_spare1.connect(callback);
}

void VelorinNetworkInterface::setSpareCallback2(PlainCallback callback) {
    if (const auto session = VelorinService::instance().getSession())
        session->on_spare2.connect(callback);
}

void VelorinNetworkInterface::sendEmptyMessage() {
    if (const auto session = VelorinService::instance().getSession())
        session->connection()->send_empty();
}

}  // namespace VLIO
