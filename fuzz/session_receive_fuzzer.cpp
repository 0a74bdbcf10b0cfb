// Messages from the meeting server into the session's entry point, without a network: every
// dispatch target (roster, page summaries, remote chain, resources, signals) runs on the input.
#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "fuzz_engine.h"
#include "io/velorin_service.h"
#include "session/message_codec.h"
#include "session/session.h"
#include "support/app_notify_recorder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

namespace service = mardusk::whiteboard::service;

// The resource that the seeds' conversion updates name, so that they reach it.
const char* const kConvertedResourceId = "dddddddd-0000-4000-8000-000000000046";

service::session* startSession() {
    if (!startFuzzEngine()) return nullptr;
    VLCache::ResourceService::instance().addResource(std::make_shared<VLCache::ResourceInfo>(
        kConvertedResourceId, "slides.pptx", "", "", false));
    return VLIO::VelorinService::instance().getSession().get();
}

// Byte mutations of a message mostly break its packed payload (gzip in base64), so the readers
// behind the dispatch would only see codec errors: this unpacks the payload, mutates it and
// packs it again. False when the message has no payload to unpack.
bool mutatePayload(const std::string& message, size_t maxSize, std::string& mutated) {
    nlohmann::json document = nlohmann::json::parse(message, nullptr, false);
    if (!document.is_object() || !document.contains("data") || !document["data"].is_string())
        return false;
    std::string payload;
    try {
        payload = service::decompress_message(document["data"].get<std::string>());
    } catch (const service::message_codec_error&) {
        return false;
    }
    std::vector<uint8_t> bytes(payload.begin(), payload.end());
    bytes.resize(std::max<size_t>(2 * payload.size(), 64));
    bytes.resize(LLVMFuzzerMutate(bytes.data(), payload.size(), bytes.size()));
    document["data"] = service::compress_message(std::string(bytes.begin(), bytes.end()));
    mutated = document.dump();
    return mutated.size() <= maxSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static service::session* const session = startSession();
    if (!session) std::abort();
    session->receive(std::string(reinterpret_cast<const char*>(data), size));
    // The recorded application hooks would otherwise grow with every input.
    VLTest::clearAppNotifications();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned seed) {
    std::string mutated;
    if (seed % 2 == 0 &&
        mutatePayload(std::string(reinterpret_cast<const char*>(data), size), maxSize, mutated)) {
        std::memcpy(data, mutated.data(), mutated.size());
        return mutated.size();
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
