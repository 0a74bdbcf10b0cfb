#include "support/hostile_messages.h"

#include "session/message_codec.h"
#include "support/action_json.h"
#include "support/board_json.h"

#include <nlohmann/json.hpp>

namespace VLTest {

using nlohmann::json;

namespace {

// A header of the packet type from the sender, as text without its closing brace and "data".
std::string openHeader(int packetType, const std::string& sender, bool fragment) {
    json header = packetType == 1 ? drawingJson(idText(1), sender, false)
                                  : actionJson(packetType, idText(1), sender);
    header["isFragment"] = fragment;
    header.erase("data");
    std::string text = header.dump();
    text.back() = ',';
    return text;
}

// The sample's content as its packet type's reader takes it, escaped as it is inside the
// sample's text inside "data".
const char* sampleData(int packetType) {
    return packetType == 3 ? R"({\"x0\":1.0,\"x1\":3.0,\"y0\":2.0,\"y1\":4.0})"
                           : R"(\"10.000000,20.000000,0.500000\")";
}

}  // namespace

std::string sequenceMessage(int packetType, const std::string& sender, size_t count,
                            bool fragment) {
    std::string text = openHeader(packetType, sender, fragment) + "\"data\":[";
    const std::string data = sampleData(packetType);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += R"("{\"data\":)" + data + R"(,\"occurTime\":)" +
                std::to_string(1765600000000LL + static_cast<long long>(i)) + R"(,\"type\":)" +
                (i == 0 ? "0" : "1") + "}\"";
    }
    return text + "]}";
}

std::string drawingOfZeros(const std::string& sender, size_t size) {
    std::string text = openHeader(1, sender, false) + "\"data\":[0";
    while (text.size() + 4 <= size) text += ",0";
    return text + "]}";
}

std::string boardFrame(const std::string& text) {
    return json{{"messageDefine", {{"type", 3}, {"subType", 3}}},
                {"data", mardusk::whiteboard::service::compress_message(text)}}
        .dump();
}

}  // namespace VLTest
