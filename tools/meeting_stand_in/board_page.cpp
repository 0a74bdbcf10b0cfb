#include "board_page.h"

#include <openssl/evp.h>
#include <zlib.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace velorin_tools {

namespace {

// Page actions are packet type 4.
constexpr int kPagePacket = 4;
// zlib writes a gzip header and trailer for window bits 16 + 15.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;

}  // namespace

std::string derived_guid(const std::string& from) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(from.data(), from.size(), digest, &size, EVP_md5(), nullptr);
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", digest[0],
                  digest[1], digest[2], digest[3], digest[4], digest[5], digest[6], digest[7],
                  digest[8], digest[9], digest[10], digest[11], digest[12], digest[13], digest[14],
                  digest[15]);
    return text;
}

namespace {

std::string gzip(const std::string& text) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

std::string base64(const std::string& bytes) {
    std::vector<unsigned char> text(4 * ((bytes.size() + 2) / 3) + 1);
    const int length =
        EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(length));
}

}  // namespace

std::string first_page_payload(const std::string& topicId) {
    const std::string page = derived_guid(topicId);
    // Sent by the server itself: no sender, session or target.
    const std::string none = "00000000-0000-0000-0000-000000000000";
    const std::string text = nlohmann::json{{"packetType", kPagePacket},
                                            {"_id", derived_guid(topicId + "/page action")},
                                            {"meetingId", topicId},
                                            {"senderId", none},
                                            {"sessionId", none},
                                            {"targetId", none},
                                            {"isFragment", false},
                                            {"hasMoreData", false},
                                            {"bgColor", "#ffffffff"},
                                            {"title", "page"},
                                            {"pageNo", 1},
                                            {"pageSum", 1},
                                            {"pageId", page},
                                            {"widgets", nlohmann::json::array()}}
                                 .dump();
    const auto length = static_cast<uint32_t>(text.size());
    const std::string prefix{
        static_cast<char>(length & 0xff), static_cast<char>(length >> 8 & 0xff),
        static_cast<char>(length >> 16 & 0xff), static_cast<char>(length >> 24 & 0xff)};
    return base64(prefix + gzip(text));
}

}  // namespace velorin_tools
