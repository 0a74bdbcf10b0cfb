/*
 * Compares, makes, reads and writes the stamps that decide between competing edits of a text
 * block.
 */
#include "core/datamodel/edit_stamp.h"

#include <algorithm>

namespace VLCore::DataModel {

bool supersedes(const EditStamp& edit, const EditStamp& held) {
    if (!edit.isSet() || !held.isSet()) return true;
    if (edit.time != held.time) return edit.time > held.time;
    // The same stamp arriving twice gives false, so a repeated edit does not replace itself.
    return edit.sender > held.sender;
}

EditStamp nextEditStamp(const EditStamp& held, int64_t now, std::string sender) {
    const uint64_t clock = now > 0 ? static_cast<uint64_t>(now) : 1u;
    // With a clock of 1000 over a held time of 1500 the new time is 1501. A clock at or below zero
    // counts as 1, since 0 would mean unstamped.
    return {std::max(clock, held.time + 1), std::move(sender)};
}

EditStamp editStampOf(const nlohmann::json& object) {
    EditStamp stamp;
    if (!object.is_object()) return stamp;
    const auto time = object.find("editStamp");
    if (time == object.end()) return stamp;
    // Parsed text holds non-negative whole numbers as unsigned, while a value built from a signed
    // integer stays signed, so both are accepted.
    if (time->is_number_unsigned())
        stamp.time = time->get<uint64_t>();
    else if (time->is_number_integer() && time->get<int64_t>() > 0)
        stamp.time = static_cast<uint64_t>(time->get<int64_t>());
    else
        return stamp;
    const auto sender = object.find("editSender");
    if (sender != object.end() && sender->is_string()) stamp.sender = sender->get<std::string>();
    return stamp;
}

void writeEditStamp(nlohmann::json& object, const EditStamp& stamp) {
    if (!stamp.isSet()) return;
    object["editStamp"] = stamp.time;
    object["editSender"] = stamp.sender;
}

}  // namespace VLCore::DataModel
