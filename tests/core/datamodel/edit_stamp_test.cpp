#include "core/datamodel/edit_stamp.h"
#include "core/datamodel/text_widget.h"
#include "core/json_data.h"

#include <gtest/gtest.h>

namespace edit_stamp_test {

using VLCore::DataModel::EditStamp;

// Every board and the server weigh two edits of one block alike: the later time, then the
// greater sender; an edit from a board that stamps nothing still applies.
TEST(EditStamp, TheLaterEditWinsTiesGoToTheGreaterSenderUnstampedEditsApply) {
    const struct {
        EditStamp edit;
        EditStamp held;
        bool replaces;
    } cases[] = {
        {{200, "a"}, {100, "b"}, true},  {{100, "b"}, {200, "a"}, false},
        {{100, "b"}, {100, "a"}, true},  {{100, "a"}, {100, "b"}, false},
        {{100, "a"}, {100, "a"}, false}, {{0, ""}, {100, "a"}, true},
        {{100, "a"}, {0, ""}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(supersedes(c.edit, c.held), c.replaces)
            << c.edit.time << c.edit.sender << " over " << c.held.time << c.held.sender;
}

// An edit made here is later than the one held, even when this board's clock is behind.
TEST(EditStamp, ANewEditIsLaterThanTheHeldOneWhateverTheClock) {
    EXPECT_EQ(nextEditStamp({}, 5000, "a").time, 5000u);
    EXPECT_EQ(nextEditStamp({9000, "b"}, 5000, "a").time, 9001u);
    EXPECT_EQ(nextEditStamp({9000, "b"}, 12000, "a").time, 12000u);
    EXPECT_TRUE(supersedes(nextEditStamp({9000, "z"}, 5000, "a"), {9000, "z"}));
}

// The stamp travels in the block's JSON; a block without it, or with a value that is no
// positive whole number, has none.
TEST(EditStamp, RoundTripsThroughTheTextBlocksJsonAndRefusesNonsense) {
    VLCore::DataModel::TextWidget block;
    block.setEditStamp({1700000000123u, "aaaaaaaa-0000-0000-0000-00000000000a"});
    VLCore::JsonData json;
    block.toJson(json);
    const EditStamp read = VLCore::DataModel::editStampOf(json.value());
    EXPECT_EQ(read.time, 1700000000123u);
    EXPECT_EQ(read.sender, "aaaaaaaa-0000-0000-0000-00000000000a");

    for (const char* text : {R"({})", R"({"editStamp":-5})", R"({"editStamp":"12"})",
                             R"({"editStamp":1.5,"editSender":"a"})"})
        EXPECT_FALSE(VLCore::DataModel::editStampOf(nlohmann::json::parse(text)).isSet()) << text;
    nlohmann::json unstamped;
    VLCore::DataModel::writeEditStamp(unstamped, {});
    EXPECT_TRUE(unstamped.is_null());
}

}  // namespace edit_stamp_test
