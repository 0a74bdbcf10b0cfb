/*
 * Remembers the strokes that outgoing erasures removed and builds a new erasure when one of them
 * comes in again. note maps each stroke id to a stripped erasure; answer looks up the received id
 * and completes a copy. A deque keeps the ids in order of arrival for the bound. One mutex guards
 * both containers, and full parsing stays outside it.
 */
#include "session/own_erasures.h"

#include "core/action/base_action.h"
#include "core/guid.h"

namespace mardusk::whiteboard::service {
namespace {

using nlohmann::json;

// The first "_id" value of a JSON text, read without parsing it: most received actions are
// strokes no eraser here took, and a full parse of each would double their cost.
std::string firstId(const std::string& text) {
    static const std::string kKey = "\"_id\"";
    size_t at = text.find(kKey);
    if (at == std::string::npos) return "";
    at = text.find_first_not_of(" \t\r\n:", at + kKey.size());
    if (at == std::string::npos || text[at] != '"') return "";
    const size_t end = text.find('"', at + 1);
    return end == std::string::npos ? "" : text.substr(at + 1, end - at - 1);
}

}  // namespace

void own_erasures::note(const std::string& action) {
    if (action.find("\"erasingResult\"") == std::string::npos) return;
    json erasure = json::parse(action, nullptr, false);
    if (!erasure.is_object() || erasure.value("packetType", json()) != VLCore::kPacketEraser)
        return;
    const auto result = erasure.find("erasingResult");
    if (result == erasure.end() || !result->is_array() || result->empty()) return;
    // Moved out first, because erasing the key destroys the array that result points to.
    const json erased = std::move(*result);
    erasure.erase("erasingResult");
    erasure.erase("data");
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& id : erased) {
        if (!id.is_string()) continue;
        // second is true only for a new id, so m_order lists each id once; a repeat replaces the
        // erasure but keeps its old place in line.
        if (m_erasures.insert_or_assign(id.get<std::string>(), erasure).second)
            m_order.push_back(id.get<std::string>());
    }
    while (m_order.size() > kRemembered) {
        m_erasures.erase(m_order.front());
        m_order.pop_front();
    }
}

std::string own_erasures::answer(const std::string& received) {
    json erasure;
    std::string id;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_erasures.empty()) return "";
        id = firstId(received);
        const auto found = m_erasures.find(id);
        if (found == m_erasures.end()) return "";
        erasure = found->second;
    }
    const json stroke = json::parse(received, nullptr, false);
    // firstId may have picked up a nested "_id", so the parsed top-level one must match; a missing
    // field reads as null and fails its test.
    if (!stroke.is_object() || stroke.value("packetType", json()) != VLCore::kPacketDrawing ||
        stroke.value("isFragment", json()) != false || stroke.value("_id", json()) != id)
        return "";
    erasure["_id"] = VLCore::newGuid().str();
    erasure["data"] = json::array();
    // Names this stroke alone: after an erasure of a and b, receiving a again gives ["a"].
    erasure["erasingResult"] = json::array({id});
    erasure["isFragment"] = false;
    erasure["hasMoreData"] = false;
    return erasure.dump();
}

void own_erasures::clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_erasures.clear();
    m_order.clear();
}

}  // namespace mardusk::whiteboard::service
