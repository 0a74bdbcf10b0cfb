/*
 * Builds a form request, sends it over plain TCP or TLS and reads the JSON answer into m_reply,
 * blocking the caller meanwhile. Parameters collect, already encoded, in m_query and m_body. send
 * picks the path by scheme; both paths resolve, connect, pass their stream to exchange and then
 * call parse_reply. Asynchronous steps run through runToEnd on an io_context that lives for one
 * call. An exception while exchanging or parsing becomes a failure text in m_reply.
 */
#include "networking/http_request.h"

#include "core/json_parse.h"
#include "core/log/secret_mask.h"
#include "io/velorin_service.h"
#include "networking/http_reply_reader.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/format.hpp>

#include <cctype>

namespace velorin::mission {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Part of the system's request line set, kept as the servers have always seen it.
constexpr const char* kUserAgent = "Boost.Beast/144";
constexpr const char* kFormContentType = "application/x-www-form-urlencoded";
constexpr std::chrono::seconds kCloseWait{1};

// Only the value is encoded, so the key must already be fit for a form. Adding key a with value "x
// y" to b=1 gives b=1&a=x+y.
void appendField(std::string& text, const std::string& key, const std::string& value) {
    if (!text.empty()) text += '&';
    text += key;
    text += '=';
    text += http_request::url_encode(value);
}

}  // namespace

// Method 0 sends a GET, any other number a POST. Without a log service m_logger stays unset, so
// its uses are guarded.
http_request::http_request(int method) : m_method(method) {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("http");
}

void http_request::set_url(const url_parts& parts) {
    m_scheme = parts.scheme;
    m_host = parts.host;
    m_port = parts.port;
    m_path = parts.path;
}

// Goes into the body, which exchange sends only for a POST; a GET has to use add_query_param.
void http_request::add_param(const std::string& key, const std::string& value) {
    appendField(m_body, key, value);
}

void http_request::add_query_param(const std::string& key, const std::string& value) {
    appendField(m_query, key, value);
}

std::string http_request::url_encode(const std::string& value) {
    static const char kHexDigits[] = "0123456789abcdef";
    std::string encoded;
    for (const char* at = value.c_str(); *at; ++at) {
        // A negative char would be undefined input for isalnum and would give a negative index
        // into kHexDigits below.
        const unsigned char c = static_cast<unsigned char>(*at);
        // Some locales count bytes from 0x80 up as letters; the second test escapes them in any
        // locale, so the UTF-8 bytes c3 a9 become %c3%a9.
        if (std::isalnum(c) && c < 0x80) {
            encoded += static_cast<char>(c);
        } else if (c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHexDigits[c >> 4];
            encoded += kHexDigits[c & 0x0f];
        }
    }
    return encoded;
}

// Leaves the query out, so parameter values do not show up in the description.
std::string http_request::describe() const {
    return (boost::format("%1%:%2%:%3%/%4%") % m_scheme % m_host % m_port % m_path).str();
}

std::string http_request::target() const {
    return m_query.empty() ? m_path : m_path + "?" + m_query;
}

std::string http_request::loggable_reply() const {
    if (m_secretReply) return "(" + std::to_string(m_responseText.size()) + " bytes withheld)";
    return VLCore::Log::maskSessionIds(m_responseText);
}

void http_request::fail(const std::string& text) {
    m_reply.ok = false;
    m_reply.result_text = text;
}

// Sets ok first and relies on the caller's catch, where fail clears it again if a field is missing
// or of the wrong type. As state may already be filled when message throws, ok must be checked
// before state.
void http_request::parse_reply(const std::string& text) {
    m_reply.ok = true;
    const nlohmann::json reply = VLCore::parseJson(text);
    m_reply.state = reply.at("state").get<bool>();
    const auto result = reply.find("result");
    if (result != reply.end() && !result->is_null()) {
        // A string such as "abc" lands in result_text, while [1,2] stays JSON in result; null or
        // an absent member fills neither.
        if (result->is_string())
            m_reply.result_text = result->get<std::string>();
        else
            m_reply.result = *result;
    }
    const auto message = reply.find("message");
    if (message != reply.end() && !message->is_null())
        m_reply.message = message->get<std::string>();
}

// Resets the reply but keeps the parameters, so a second call sends the same request again. The
// returned reference is to m_reply, which that call overwrites.
http_reply& http_request::send() {
    m_reply = http_reply();
    m_responseText.clear();
    if (m_scheme == "https")
        send_tls();
    else
        send_plain();
    return m_reply;
}

// Throws when writing or reading fails, so it must be called inside a try. The status code is
// returned without being judged; ok depends on whether the body parses.
template <class Stream>
int http_request::exchange(asio::io_context& context, Stream& stream) {
    http::request<http::string_body> request{m_method == 0 ? http::verb::get : http::verb::post,
                                             target(), 11};
    request.set(http::field::host, m_host);
    request.set(http::field::content_type, kFormContentType);
    request.set(http::field::user_agent, kUserAgent);
    if (m_method != 0) {
        request.body() = m_body;
        // Derives Content-Length from the body, so it has to follow the assignment.
        request.prepare_payload();
    }
    // One deadline covers both the write and the whole read. It is not renewed in between, so a
    // reply that trickles in cannot stretch it.
    beast::get_lowest_layer(stream).expires_after(m_timeouts.exchange);
    throwOnError(runToEnd(context, [&](auto done) { http::async_write(stream, request, done); }));

    return readReply(context, stream, kBodyLimit, kHeaderLimit, m_responseText);
}

void http_request::send_plain() {
    if (m_logger) {
        m_logger->info("request %s:%s:%s/%s", m_scheme.c_str(), m_host.c_str(), m_port.c_str(),
                       VLCore::Log::maskSessionIds(target()).c_str());
    }
    asio::io_context context;
    beast::tcp_stream stream(context);
    beast::error_code error;
    // Takes an error code because this stands outside the try: an unknown host ends as a
    // connection error, not as an exception.
    const auto endpoints = tcp::resolver(context).resolve(m_host, m_port, error);
    if (!error) {
        stream.expires_after(m_timeouts.connect);
        error = runToEnd(context, [&](auto done) { stream.async_connect(endpoints, done); });
    }
    if (error) return fail("connection error:" + error.message());
    try {
        const int code = exchange(context, stream);
        if (m_logger) {
            m_logger->info("reponse:code:%d  content:%s", code, loggable_reply().c_str());
        }
        // Parsed after logging, so a reply that is not valid JSON still appears in the log.
        parse_reply(m_responseText);
        // With the error code a failed shutdown does not throw; an exception here would turn a
        // reply already parsed into a failure.
        stream.socket().shutdown(tcp::socket::shutdown_both, error);
    } catch (const std::exception&) {
        fail("exception when send request");
    }
}

void http_request::send_tls() {
    if (m_logger) {
        m_logger->info("request %s://%s:%s/%s", m_scheme.c_str(), m_host.c_str(), m_port.c_str(),
                       VLCore::Log::maskSessionIds(target()).c_str());
    }
    asio::io_context context;
    asio::ssl::context tls(asio::ssl::context::tls_client);
    // Together these leave TLS 1.2 and later.
    tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_compression |
                    asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                    asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    beast::error_code error;
    // Peers are verified against the system's authorities plus the configured file (a local
    // test authority); no authority is compiled in.
    tls.set_default_verify_paths(error);
    const std::string& caFile = VLIO::VelorinService::instance().getConfig("TlsCaFile");
    if (!caFile.empty()) tls.load_verify_file(caFile, error);
    // Set before the stream is built, because OpenSSL copies the verify mode into a connection
    // when that is created.
    tls.set_verify_mode(asio::ssl::verify_peer);

    beast::ssl_stream<beast::tcp_stream> stream(context, tls);
    // A valid chain alone would admit a certificate issued for another host; this ties it to
    // m_host.
    stream.set_verify_callback(asio::ssl::host_name_verification(m_host));
    // Sends the host name in the handshake, which lets a server with several certificates choose
    // the matching one; Asio does not send it by itself.
    if (!SSL_set_tlsext_host_name(stream.native_handle(), m_host.c_str()))
        return fail("connection error:server name not accepted");
    const auto endpoints = tcp::resolver(context).resolve(m_host, m_port, error);
    if (!error) {
        auto& socket = beast::get_lowest_layer(stream);
        socket.expires_after(m_timeouts.connect);
        error = runToEnd(context, [&](auto done) { socket.async_connect(endpoints, done); });
    }
    if (error) return fail("connection error:" + error.message());
    try {
        // Replaces the connect deadline, which would otherwise run on into the handshake; exchange
        // sets a new one for the request.
        beast::get_lowest_layer(stream).expires_after(m_timeouts.exchange);
        error = runToEnd(context, [&](auto done) {
            stream.async_handshake(asio::ssl::stream_base::client, done);
        });
        // A rejected certificate ends here, before any of the request has been written.
        if (error) return fail("handshake error:" + error.message());
    } catch (const std::exception&) {
        return fail("exception caught");
    }
    try {
        exchange(context, stream);
        if (m_logger) m_logger->info("reponse:%s", loggable_reply().c_str());
        parse_reply(m_responseText);
        // The reply is complete; a peer that never answers the close must not hold us long.
        beast::get_lowest_layer(stream).expires_after(kCloseWait);
        // The result is ignored, since m_reply is already filled and a peer may drop the
        // connection without a proper TLS close.
        runToEnd(context, [&](auto done) { stream.async_shutdown(done); });
    } catch (const std::exception&) {
        fail("exception when send request");
    }
}

}  // namespace velorin::mission
