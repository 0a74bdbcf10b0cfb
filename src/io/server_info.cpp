/*
 * Keeps an endpoint's three texts and turns its scheme into a protocol number by an exact search
 * of a small table.
 */
#include "io/server_info.h"

namespace VLIO {
namespace {

const struct {
    const char* scheme;
    int protocol;
} kSchemes[] = {
    {"http", kProtocolHttp}, {"https", kProtocolHttps},   {"ws", kProtocolWs},
    {"wss", kProtocolWss},   {"socks5", kProtocolSocks5},
};

}  // namespace

bool ServerInfo::set(const char* hostText, const char* portText, const char* schemeText) {
    // The texts are stored before the scheme is checked, so a call that returns false has still
    // replaced them.
    host = hostText ? hostText : "";
    port = portText ? portText : "";
    scheme = schemeText ? schemeText : "";
    for (const auto& entry : kSchemes) {
        if (scheme == entry.scheme) {
            protocol = entry.protocol;
            return true;
        }
    }
    return false;
}

}  // namespace VLIO
