/*
 * Sends JSON messages through a RemoteActionFilter and checks which action objects come out, what
 * is logged and which errors leave the filter. The fixture links the filter to an ActionCatcher,
 * so one call of process runs from the message to the caught action. What can't be read ends in
 * one of three ways: the action is handed on with a warning, the call gives false and nothing is
 * handed on, or an exception reaches the caller. The catcher's list grows with each message until
 * a test clears it.
 */
#include "core/pipeline/remote_action_filter.h"
#include "core/action/action_fragment.h"
#include "core/action/command_action.h"
#include "core/action/drawing_action.h"
#include "core/action/eraser_action.h"
#include "core/action/manipulation_action.h"
#include "core/action/page_action.h"
#include "core/action/selection_action.h"
#include "core/action/selection_result_action.h"
#include "core/action/text_action.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/stylus_point.h"
#include "core/json_data.h"
#include "core/log/secret_mask.h"
#include "core/pipeline/action_data.h"
#include "core/pipeline/string_data.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace VLCore;
using nlohmann::json;

namespace {

// Keeps the actions the filter hands on.
class ActionCatcher : public BaseFilter {
public:
    bool process(BaseData* data) override {
        // The reference cast throws on any other kind of datum, so a wrong hand-over fails the
        // test and no null is stored.
        caught.push_back(dynamic_cast<ActionData&>(*data).getAction());
        // The chain ends here; the base class is not called and no further filter is looked for.
        return true;
    }
    int inputType() const override { return kDataAction; }
    int outputType() const override { return kDataNone; }

    std::vector<std::shared_ptr<BaseAction>> caught;
};

const std::string kSender = VLTest::idText(7);
const std::string kId = VLTest::idText(42);

}  // namespace

class RemoteActionFilters : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_filter = std::make_shared<RemoteActionFilter>(JsonData(json{{"name", "remote"}}));
        m_catcher = std::make_shared<ActionCatcher>();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // unlinked filter.
        ASSERT_TRUE(m_filter->setNext(m_catcher));
    }

    // The datum lives only for this call, which is why the catcher keeps the shared action and not
    // the datum.
    bool process(const json& message) {
        JsonData data(message);
        return m_filter->process(&data);
    }

    // An empty text means that no type error was raised; other exceptions go on to the test.
    std::string typeErrorOf(const json& message) {
        try {
            process(message);
        } catch (const json::type_error& error) {
            return error.what();
        }
        return "";
    }

    std::shared_ptr<RemoteActionFilter> m_filter;
    std::shared_ptr<ActionCatcher> m_catcher;
};

TEST_F(RemoteActionFilters, BuildsTheClassOfEachPacketType) {
    json page = VLTest::pageJson(VLTest::kPageIdText);
    page["meetingId"] = "meeting";
    json widget = VLTest::actionJson(5, kId, kSender);
    // update writes over members of the same name, so where both texts have one, the widget's
    // value wins.
    widget.update(VLTest::imageWidgetJson(kId, 3));
    json text = VLTest::actionJson(17, kId, kSender);
    text.update(VLTest::widgetJson("TextWidget", kId, 3));
    text["widgetId"] = kId;
    json selection = VLTest::actionJson(2, kId, kSender);
    selection["groupId"] = VLTest::idText(1);
    json result = VLTest::actionJson(12, kId, kSender);
    result["groupId"] = VLTest::idText(1);
    result["rect"] = "1,2,3,4";
    json manipulation = VLTest::actionJson(3, kId, kSender);
    manipulation["parentId"] = VLTest::kPageIdText;
    const json drawing = VLTest::drawingJson(kId, kSender, false);
    json command = VLTest::actionJson(11, kId, kSender);
    command.update(json{{"CommandCode", 5}, {"CommandParameter", "12"}});

    // The packet type alone does not settle the class. Type 15 as a whole gives an EraserAction,
    // but as a fragment an ActionFragment of points; type 3 as a fragment carries matrices.
    const struct {
        json message;
        // A reference can be kept here because type_info objects live until the program ends.
        const std::type_info& made;
    } cases[] = {
        {drawing, typeid(DrawingAction)},
        {selection, typeid(SelectionAction)},
        {manipulation, typeid(ManipulationAction)},
        {page, typeid(PageAction)},
        {widget, typeid(WidgetAction)},
        {command, typeid(CommandAction)},
        {result, typeid(SelectionResultAction)},
        {VLTest::actionJson(15, kId, kSender), typeid(EraserAction)},
        {text, typeid(TextAction)},
        {VLTest::fragmentJson(1, kId, kSender, true),
         typeid(ActionFragment<DataModel::StylusPoint>)},
        {VLTest::fragmentJson(2, kId, kSender, true), typeid(ActionFragment<Point>)},
        {VLTest::fragmentJson(3, kId, kSender, true),
         typeid(ActionFragment<DataModel::MatrixData>)},
        {VLTest::fragmentJson(15, kId, kSender, true), typeid(ActionFragment<Point>)},
    };
    for (const auto& c : cases) {
        m_catcher->caught.clear();
        ASSERT_TRUE(process(c.message)) << c.message.dump();
        ASSERT_EQ(m_catcher->caught.size(), 1u);
        BaseAction& action = *m_catcher->caught.front();
        // typeid on the reference gives the exact class of the object, so a subclass would fail
        // here where a dynamic cast would let it pass.
        EXPECT_EQ(typeid(action), c.made) << c.message.dump();
        // Actions made from messages must not pass for ones made on this machine.
        EXPECT_FALSE(action.isLocal());
    }
    EXPECT_FALSE(logged("can't parse"));
}

TEST_F(RemoteActionFilters, PacketTypeAndFragmentFlagAreReadStrictly) {
    json truncated = VLTest::drawingJson(kId, kSender, false);
    // A fractional number is cut toward zero: 1.9 becomes 1 and still picks the drawing class.
    truncated["packetType"] = 1.9;
    ASSERT_TRUE(process(truncated));
    ASSERT_EQ(m_catcher->caught.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<DrawingAction>(m_catcher->caught.front()));

    // Nothing is converted on the way in: the text "1" and true are no packet type, 0 does not
    // stand for false, and a null is an error for both members.
    const struct {
        const char* key;
        json value;
        const char* error;
    } cases[] = {
        {"packetType", "1", "[json.exception.type_error.302] type must be number, but is string"},
        {"packetType", true, "[json.exception.type_error.302] type must be number, but is boolean"},
        {"packetType", nullptr, "[json.exception.type_error.302] type must be number, but is null"},
        {"isFragment", 0, "[json.exception.type_error.302] type must be boolean, but is number"},
        {"isFragment", nullptr,
         "[json.exception.type_error.302] type must be boolean, but is null"},
    };
    for (const auto& c : cases) {
        // Built on a type that is otherwise readable, so the one replaced member is what raises
        // the error.
        json message = VLTest::actionJson(15, kId, kSender);
        message[c.key] = c.value;
        EXPECT_EQ(typeErrorOf(message), c.error) << c.key << "=" << c.value.dump();
    }

    // Nothing reaches the hub for a type no class takes.
    m_catcher->caught.clear();
    // Type 12 has a class as a whole action but none as a fragment, and type 6 has none as a whole
    // action.
    for (const json& message :
         {VLTest::fragmentJson(12, kId, kSender, false), VLTest::actionJson(6, kId, kSender)})
        EXPECT_FALSE(process(message));
    EXPECT_TRUE(m_catcher->caught.empty());
    EXPECT_TRUE(logged("unkown action type:12"));
    EXPECT_TRUE(logged("unkown action type:6"));
}

TEST_F(RemoteActionFilters, UnreadableFragmentsGoOnWithTheirWarning) {
    // A null warning means that no text of its own is expected for that type; its fragment must be
    // handed on like the others.
    const struct {
        int packetType;
        const char* warning;
    } cases[] = {{1, nullptr},
                 {2, "can't parse selection action"},
                 {3, "can't parse manipulation action"},
                 {15, "can't parse erasering action"}};
    for (const auto& c : cases) {
        m_catcher->caught.clear();
        json message = VLTest::fragmentJson(c.packetType, kId, kSender, false);
        message.erase("data");
        EXPECT_TRUE(process(message)) << c.packetType;
        EXPECT_EQ(m_catcher->caught.size(), 1u) << "handed on all the same";
        if (c.warning) {
            EXPECT_TRUE(logged(c.warning)) << c.packetType;
        }
    }
    // This wording is the one for whole actions. The fragment warnings name their kind between
    // "parse" and "action", so they don't match it.
    EXPECT_FALSE(logged("can't parse action"));

    // A whole action that fails to read raises out of the filter.
    json message = VLTest::actionJson(15, kId, kSender);
    // The eraser's data are sample texts, so a number in the array is a wrong type. Unlike the
    // missing data of a fragment, it is not turned into a warning.
    message["data"] = json::array({1});
    EXPECT_EQ(typeErrorOf(message),
              "[json.exception.type_error.302] type must be string, but is number");
}

TEST_F(RemoteActionFilters, AnActionItCannotReadIsStillHandedOn) {
    json widget = VLTest::actionJson(5, kId, kSender);
    widget["widgetType"] = "SomethingNew";
    ASSERT_TRUE(process(widget));
    EXPECT_TRUE(logged("can't parse action"));
    ASSERT_EQ(m_catcher->caught.size(), 1u);
    // The class follows from packet type 5 and not from the widget type, so the static cast holds.
    // Whoever receives widget actions must be ready for a null widget.
    EXPECT_FALSE(std::static_pointer_cast<WidgetAction>(m_catcher->caught.front())->getWidget());
}

TEST_F(RemoteActionFilters, LogsTheJsonWithSessionIdsMasked) {
    json message = VLTest::fragmentJson(15, kId, kSender, true);
    // The group id is given the session's id, so masking has to reach this member as well as
    // sessionId.
    message["groupId"] = VLTest::kSessionIdText;
    message["data"] = json::array({VLTest::sampleText(1, "1.000000,2.000000", 1000)});
    ASSERT_TRUE(process(message));

    json shown = message;
    shown["sessionId"] = Log::maskSecret(VLTest::kSessionIdText);
    shown["groupId"] = Log::maskSecret(VLTest::kSessionIdText);
    // Both sides are dumped with sorted keys, so the line can be compared as one text.
    EXPECT_TRUE(logged("\n json    to    action.......   " + shown.dump() + "\n"));
    // Looks through the log for the plain id, so another line that shows it would fail here too.
    EXPECT_FALSE(logged(VLTest::kSessionIdText));

    // Text that is not UTF-8 (a peer's meeting name, say) still makes its log line.
    json odd = VLTest::drawingJson(VLTest::idText(43), kSender, false);
    // Neither byte can occur in UTF-8, and the library's default dump throws on such text. The log
    // line shows each bad byte as U+FFFD, which is EF BF BD, hence two of them.
    odd["meetingId"] = "\xff\xfe";
    EXPECT_TRUE(process(odd));
    EXPECT_TRUE(logged("\"meetingId\":\"\xEF\xBF\xBD\xEF\xBF\xBD\""));
}

TEST_F(RemoteActionFilters, RefusesDataThatIsNotJson) {
    // The text is valid JSON, but this filter takes only parsed JsonData; parsing belongs to the
    // JSON filter in front of it.
    StringData text("{}");
    try {
        m_filter->process(&text);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "The input data must be json data.");
    }
    // A null datum gets the same error as a wrong kind.
    EXPECT_THROW(m_filter->process(nullptr), std::invalid_argument);
    // The filter takes JSON and puts out actions, so a second one can't follow the first.
    EXPECT_FALSE(
        m_filter->accepts(std::make_shared<RemoteActionFilter>(JsonData(json{{"name", "x"}}))));
}
