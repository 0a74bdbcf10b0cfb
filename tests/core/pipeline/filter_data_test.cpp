/*
 * Pins down what the pipeline's datum classes answer: their kind numbers, their printed text and,
 * for string data, which of its two texts counts. Each test makes its own objects and needs no
 * fixture.
 */
#include "core/pipeline/action_data.h"
#include "core/action/base_action.h"
#include "core/json_data.h"
#include "core/pipeline/string_data.h"
#include "core/pipeline/touch_input_data.h"

#include <gtest/gtest.h>

using namespace VLCore;

namespace {

class PlainAction : public BaseAction {};

}  // namespace

TEST(FilterData, EveryDatumAnswersItsOwnKind) {
    const auto action = std::make_shared<PlainAction>();
    const BaseData* data[] = {new StringData(), new JsonData(), new ActionData(action),
                              new TouchInputData()};
    // Written as numbers, so that renumbering the kinds fails here. The order must follow the
    // array above.
    const int kinds[] = {1, 2, 4, 5};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(data[i]->getType(), kinds[i]);
        // Deleting through the base pointer relies on a virtual destructor in BaseData.
        delete data[i];
    }
}

TEST(FilterData, StringDataPrefersTheBorrowedTextButPrintsOnlyItsOwn) {
    const char* borrowed = "{\"a\":1}";
    StringData onlyRef(borrowed);
    EXPECT_STREQ(onlyRef.text(), borrowed);
    // Compares the addresses, where the line above compared the characters.
    EXPECT_EQ(onlyRef.text(), borrowed) << "no copy";
    EXPECT_EQ(onlyRef.toString(), "");

    StringData owned(std::string("owned"));
    EXPECT_STREQ(owned.text(), "owned");
    EXPECT_EQ(owned.toString(), "owned");
    owned.setTextRef(borrowed);
    EXPECT_STREQ(owned.text(), borrowed);
    StringData copy = owned;
    // A copy takes over the borrowed pointer, so the borrowed text has to outlive the copies too.
    EXPECT_EQ(copy.text(), borrowed);
    EXPECT_EQ(copy.toString(), "owned");
}

TEST(FilterData, TouchInputTextNamesOnlyKnownSourcesAndEvents) {
    TouchInputData input;
    input.setId(-3);
    input.setSource(20);
    input.setEvent(9);
    input.setPoint(0.25f, 0.5f, 0.5f);
    // An unknown source or event keeps its label and leaves the value blank, and a negative id
    // prints as it is.
    EXPECT_EQ(input.toString(), "TouchInputData:{\n\tsource:\n\tevent:\n\tid:-3\n\tpoints:{\n\t\t" +
                                    input.getPoint().toString() + "\n\t}\n}\n");

    input.setSource(1);
    input.setEvent(2);
    input.setId(7);
    const std::string text = input.toString();
    EXPECT_NE(text.find("\tsource:Stylus\n\tevent:TouchEnd\n\tid:7\n"), std::string::npos);
    EXPECT_FALSE(input.isConsumed());
    input.markConsumed();
    EXPECT_TRUE(input.isConsumed());
}

TEST(FilterData, ActionDataPrintsTheActionText) {
    const auto action = std::make_shared<PlainAction>();
    action->setPacketType(11);
    const ActionData data(action);
    EXPECT_EQ(data.getAction(), action);
    EXPECT_EQ(data.toString(), action->toString());
}
