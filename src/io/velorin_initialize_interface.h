#pragma once

#include <string>

namespace VLIO {

// The facade through which the application configures the engine before initialising it: its
// configuration texts, server endpoints, proxy and render resources; then the identities and the
// board size.
class VelorinInitializeInterface {
public:
    static VelorinInitializeInterface& instance();
    virtual ~VelorinInitializeInterface() = default;

    static void setConfig(const char* key, const char* value);
    static void addRenderResource(const char* name, const char* descriptorPath,
                                  const char* imagePath);
    // An endpoint with a scheme other than "http", "https", "ws", "wss" or "socks5" (exact) is
    // not stored.
    static void setServer(const char* name, const char* scheme, const char* host, const char* port);
    // Stored whatever the scheme: an unknown one is used as an HTTP proxy.
    static void setServerInfo(const std::string& scheme, const std::string& host,
                              const std::string& port);
    static void resetServerInfo();
    static bool initialize();
    static bool isInitialized();
    static std::string getSender();
    static std::string getSessionId();
    static void setSender(const char* text);
    static void setSessionId(const char* text);
    static void setUserString(const std::string& text);
    // The screens lay out again; nothing before the board exists.
    static void setBoardSize(int width, int height);
    // 0 before the board exists.
    static int getBoardWidth();
    static int getBoardHeight();
};

}  // namespace VLIO
