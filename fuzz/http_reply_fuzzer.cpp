// Replies to the form client's REST calls as it reads them: the response off an in-memory stream,
// in reads of a size the first byte chooses, then the meeting service's reply convention.
#include "networking/http_reply_reader.h"
#include "networking/http_request.h"

#include <boost/beast/_experimental/test/stream.hpp>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// Small, so that seeds of a few kilobytes reach them.
constexpr uint64_t kBodyLimit = 4096;
constexpr uint32_t kHeaderLimit = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    boost::asio::io_context context;
    boost::beast::test::stream stream(
        context, boost::beast::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    stream.read_size(1 + data[0]);
    stream.close_remote();
    std::string body;
    try {
        velorin::mission::readReply(context, stream, kBodyLimit, kHeaderLimit, body);
    } catch (const std::exception&) {
        return 0;
    }
    if (body.size() > kBodyLimit) std::abort();
    velorin::mission::http_request request(1);
    try {
        request.parse_reply(body);
    } catch (const std::exception&) {
    }
    return 0;
}
