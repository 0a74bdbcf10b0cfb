/*
 * Reads packed board payloads leniently, giving null or empty text instead of throwing on
 * malformed JSON, and builds a topic's blank first page with ids hashed from the topic id.
 */
#include "board_page.h"

#include "session/message_codec.h"

#include <openssl/evp.h>

#include <cstdio>
#include <exception>

namespace velorin_tools {

nlohmann::json unpacked_action(const std::string& data) {
    try {
        // With exceptions turned off, parse marks bad text as discarded, which is not an object
        // and so becomes null below. The catch is for what decompressing throws.
        nlohmann::json value = nlohmann::json::parse(
            mardusk::whiteboard::service::decompress_message(data), nullptr, false);
        return value.is_object() ? value : nlohmann::json();
    } catch (const std::exception&) {
        return nlohmann::json();
    }
}

std::string textAt(const nlohmann::json& action, const char* key) {
    // find on null gives end(), so the result of unpacked_action can be passed in unchecked.
    const auto found = action.find(key);
    return found != action.end() && found->is_string() ? found->get<std::string>() : "";
}

std::string derived_guid(const std::string& from) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // MD5 yields 16 bytes: 32 hex digits and 4 dashes make 36 characters, and the terminator fills
    // the 37.
    EVP_Digest(from.data(), from.size(), digest, &size, EVP_md5(), nullptr);
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", digest[0],
                  digest[1], digest[2], digest[3], digest[4], digest[5], digest[6], digest[7],
                  digest[8], digest[9], digest[10], digest[11], digest[12], digest[13], digest[14],
                  digest[15]);
    return text;
}

nlohmann::json first_page(const std::string& topicId) {
    // Sent by the server itself: no sender, session or target.
    const std::string none = "00000000-0000-0000-0000-000000000000";
    // The pageId must stay the one board_memory::board derives for a topic's first page, or
    // actions drawn on it would not be matched to it.
    return {{"packetType", kPagePacket},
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
            {"pageId", derived_guid(topicId)},
            {"widgets", nlohmann::json::array()}};
}

std::string first_page_payload(const std::string& topicId) {
    return mardusk::whiteboard::service::compress_message(first_page(topicId).dump());
}

}  // namespace velorin_tools
