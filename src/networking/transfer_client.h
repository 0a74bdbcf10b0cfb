#pragma once

#include <chrono>
#include <string>

namespace mardusk::whiteboard::networking {

// The JSON text a failed text request answers with: "state" is the number 0.
extern const char* const kTransferFailureText;

// How long a request may take. A server that accepts the connection and then stalls must not
// block the caller (the GUI thread, for the session's REST calls) for good.
struct transfer_limits {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds total{30000};
};

// The engine's libcurl client. Every request uses an easy handle of its own, goes through the
// root service's current proxy, verifies TLS against the system CAs plus the CA file named by
// the "TlsCaFile" setting, and runs on the caller's thread.
class transfer_client {
public:
    explicit transfer_client(transfer_limits limits = {});

    // The reply body up to its first NUL byte, whatever the HTTP status; kTransferFailureText
    // (with the reason on stderr) when the exchange fails.
    std::string get_string(const std::string& url);
    // A form POST of the body as given (the caller encodes it); replies as get_string.
    std::string post_string(const std::string& url, const std::string& body);

private:
    std::string perform_text_request(const std::string& url, const std::string* body);

    transfer_limits m_limits;
};

}  // namespace mardusk::whiteboard::networking
