/*
 * Gives the application one place to set up the engine, and keeps no state of its own.
 * Configuration, servers, proxy and identities go to the root service, while the board size is
 * read from and written to the channel board. The board may not exist yet, so those calls test for
 * it first.
 */
#include "io/velorin_initialize_interface.h"

#include "core/hub/channel_board.h"
#include "io/server_info.h"
#include "io/velorin_service.h"

#include <memory>

namespace VLIO {

VelorinInitializeInterface& VelorinInitializeInterface::instance() {
    static VelorinInitializeInterface facade;
    return facade;
}

void VelorinInitializeInterface::setConfig(const char* key, const char* value) {
    VelorinService::instance().setConfig(key, value);
}

void VelorinInitializeInterface::addRenderResource(const char* name, const char* descriptorPath,
                                                   const char* imagePath) {
    // Null becomes an empty text, since a std::string cannot be built from a null pointer. The
    // braces list descriptor, image and name, which is not the order of the parameters.
    auto text = [](const char* value) { return std::string(value ? value : ""); };
    VelorinService::instance().addRenderResource(
        {text(descriptorPath), text(imagePath), text(name)});
}

void VelorinInitializeInterface::setServer(const char* name, const char* scheme, const char* host,
                                           const char* port) {
    ServerInfo info;
    // The service is reached only when the scheme is known: "https" is passed on, while "HTTPS" or
    // "ftp" ends here and changes nothing in the service.
    if (info.set(host, port, scheme)) VelorinService::instance().setServer(name, info);
}

void VelorinInitializeInterface::setServerInfo(const std::string& scheme, const std::string& host,
                                               const std::string& port) {
    // The result of set is deliberately not tested. A new ServerInfo starts with the HTTP protocol
    // and an unknown scheme leaves it so: "ftp" gives protocol 0 while the scheme text remains
    // "ftp".
    auto proxy = std::make_shared<ServerInfo>();
    proxy->set(host.c_str(), port.c_str(), scheme.c_str());
    VelorinService::instance().setServerInfo(std::move(proxy));
}

void VelorinInitializeInterface::resetServerInfo() {
    VelorinService::instance().resetServerInfo();
}

bool VelorinInitializeInterface::initialize() {
    return VelorinService::instance().init();
}

bool VelorinInitializeInterface::isInitialized() {
    return VelorinService::instance().isInitialized();
}

std::string VelorinInitializeInterface::getSender() {
    return VelorinService::instance().getSender().str();
}

std::string VelorinInitializeInterface::getSessionId() {
    return VelorinService::instance().getSessionId().str();
}

void VelorinInitializeInterface::setSender(const char* text) {
    VelorinService::instance().setSender(text);
}

void VelorinInitializeInterface::setSessionId(const char* text) {
    VelorinService::instance().setSessionId(text);
}

void VelorinInitializeInterface::setUserString(const std::string& text) {
    VelorinService::instance().setUserString(text);
}

// The size is not remembered here, so one given before the board exists has no effect later.
void VelorinInitializeInterface::setBoardSize(int width, int height) {
    if (const auto board = VLCore::getChannelBoard()) board->setBoardSize(width, height);
}

int VelorinInitializeInterface::getBoardWidth() {
    const auto board = VLCore::getChannelBoard();
    // The board gives its size as a pair, width first and height second.
    return board ? board->getBoardSize().first : 0;
}

int VelorinInitializeInterface::getBoardHeight() {
    const auto board = VLCore::getChannelBoard();
    return board ? board->getBoardSize().second : 0;
}

}  // namespace VLIO
