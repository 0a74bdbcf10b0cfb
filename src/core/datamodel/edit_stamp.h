#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace VLCore::DataModel {

// Orders the edits of one text block so that every board and the server's page document keep
// the same one, whatever order the edits arrive in: the later time wins, the greater sender on
// equal times. A board stamps its edit later than any edit it already holds, so an edit made
// after seeing another wins even when the editor's clock is behind.
struct EditStamp {
    // Milliseconds since 1970; 0 for an edit from a board that stamps none.
    uint64_t time = 0;
    std::string sender;

    bool isSet() const { return time != 0; }
};

// Whether an edit with that stamp replaces the content held under the other. An unstamped edit
// always does, as it did before edits were stamped; a stamped one replaces unstamped content.
bool supersedes(const EditStamp& edit, const EditStamp& held);
// The stamp of a new edit made on this board at `now` over content held under `held`.
EditStamp nextEditStamp(const EditStamp& held, int64_t now, std::string sender);
// "editStamp" and "editSender" of a block's or an edit's JSON; unset when "editStamp" is not a
// positive whole number.
EditStamp editStampOf(const nlohmann::json& object);
// Writes both members; nothing for an unset stamp.
void writeEditStamp(nlohmann::json& object, const EditStamp& stamp);

}  // namespace VLCore::DataModel
