#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

// Reading a reply off any stream, shared by the form client and the fuzz target that feeds it
// from memory. Only sources that already compile Boost.Beast include it.
namespace velorin::mission {

// Runs one asynchronous operation to its end: only asynchronous operations honour a stream's
// deadline, so every step of a request goes through here.
template <class Start>
boost::beast::error_code runToEnd(boost::asio::io_context& context, Start start) {
    boost::beast::error_code result;
    start([&result](boost::beast::error_code error, auto&&...) { result = error; });
    context.restart();
    context.run();
    return result;
}

inline void throwOnError(const boost::beast::error_code& error) {
    if (error) throw boost::beast::system_error(error);
}

// Reads one response into body and returns its status code. Throws when the stream fails, the
// header block passes headerLimit or the body bodyLimit, or the body is shorter or longer than
// its Content-Length.
template <class Stream>
int readReply(boost::asio::io_context& context, Stream& stream, uint64_t bodyLimit,
              uint32_t headerLimit, std::string& body) {
    namespace http = boost::beast::http;
    boost::beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(bodyLimit);
    parser.header_limit(headerLimit);
    // The parser's own limit lets a declared length through, so the length is checked here.
    throwOnError(runToEnd(
        context, [&](auto done) { http::async_read_header(stream, buffer, parser, done); }));
    const auto declared = parser.content_length();
    if (declared && *declared > bodyLimit) throw std::length_error("response body too large");
    throwOnError(
        runToEnd(context, [&](auto done) { http::async_read(stream, buffer, parser, done); }));
    if (parser.get().body().size() > bodyLimit) throw std::length_error("response body too large");
    // One request, one response: bytes after its end are a body longer than it declared.
    if (buffer.size() > 0) throw std::length_error("response longer than its length");
    body = std::move(parser.get().body());
    return parser.get().result_int();
}

}  // namespace velorin::mission
