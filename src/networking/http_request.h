#pragma once

#include "core/log/logger.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>

// Only the request's own source compiles Boost.Asio.
namespace boost::asio {
class io_context;
}

namespace velorin::mission {

// Scheme, host, port and path of a request, in this order.
struct url_parts {
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
};

// The meeting service's reply convention {"state", "result", "message"}; ok is false on any
// failure, and result_text then holds a short description of it.
struct http_reply {
    bool ok = false;
    bool state = false;
    std::string message;
    std::string result_text;
    nlohmann::json result;
};

// How long one request may take. A server that accepts and never answers must not hold the
// calling thread (the GUI thread, a mission worker) for ever.
struct http_timeouts {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds exchange{30000};
};

// A blocking HTTP/1.1 client for form-encoded REST calls, one request per send() on the calling
// thread, over TCP or verified TLS. It never throws out of send(): failures come back in the reply.
class http_request {
public:
    // The largest reply body and header block that are read.
    static constexpr uint64_t kBodyLimit = 8388608;
    static constexpr uint32_t kHeaderLimit = 8192;

    // 0 GET, any other value POST.
    explicit http_request(int method);

    void set_url(const url_parts& parts);
    void set_timeouts(const http_timeouts& timeouts) { m_timeouts = timeouts; }
    // Appends key=value (value encoded) to the form body, with '&' after an earlier field.
    void add_param(const std::string& key, const std::string& value);
    // The same on the query appended to the path.
    void add_query_param(const std::string& key, const std::string& value);
    // The reply carries a secret (a token, a key): its body is never logged.
    void set_secret_reply(bool secret) { m_secretReply = secret; }

    http_reply& send();
    // "scheme:host:port/path", for failure texts.
    std::string describe() const;
    // Fills the reply from a response body; throws when it is not JSON or "state" is not a
    // boolean or "message" not a string.
    void parse_reply(const std::string& text);

    const std::string& body() const { return m_body; }
    const std::string& query() const { return m_query; }
    const std::string& response_text() const { return m_responseText; }
    http_reply& reply() { return m_reply; }

    // Letters, digits and "-_.~" stay, a blank becomes '+', every other byte %xx (lower case);
    // the value ends at its first NUL byte.
    static std::string url_encode(const std::string& value);

private:
    std::string target() const;
    std::string loggable_reply() const;
    void fail(const std::string& text);
    void send_plain();
    void send_tls();
    // Writes the request and reads the reply into the response text; returns the status code.
    template <class Stream>
    int exchange(boost::asio::io_context& context, Stream& stream);

    int m_method;
    std::string m_scheme;
    std::string m_host;
    std::string m_port;
    std::string m_path;
    std::shared_ptr<VLCore::Log::Logger> m_logger;
    std::string m_body;
    std::string m_query;
    std::string m_responseText;
    http_reply m_reply;
    http_timeouts m_timeouts;
    bool m_secretReply = false;
};

}  // namespace velorin::mission
