#pragma once

#include <string>

namespace VLIO {

enum ServerProtocol : int {
    kProtocolHttp = 0,
    kProtocolHttps = 1,
    kProtocolWs = 2,
    kProtocolWss = 3,
    kProtocolSocks5 = 4,
};

// One server endpoint (or the proxy) of the engine.
struct ServerInfo {
    // Stores the texts; true, with the protocol set, only for "http", "https", "ws", "wss" and
    // "socks5" exactly (case matters). Otherwise the protocol keeps its value.
    bool set(const char* host, const char* port, const char* scheme);

    std::string host;
    std::string port;
    int protocol = kProtocolHttp;
    std::string scheme;
};

}  // namespace VLIO
