/*
 * Builds filter chains from JSON and from hand-made filters, pushes data through them and checks
 * the links, the results and the log. configure turns each known entry into a filter and links it
 * behind the one before, provided that one accepts it. A datum enters at first(), and each filter
 * hands it, or what it made of it, to the next until a RecordingFilter keeps the text. Loggers and
 * named configurations are reached through process-wide singletons, so a change made to them in
 * one test can outlast it.
 */
#include "core/pipeline/configurable_chain.h"
#include "core/config_pool.h"
#include "core/hub/action_hub.h"
#include "core/hub/data_hub.h"
#include "core/json_data.h"
#include "core/pipeline/json_filter.h"
#include "core/pipeline/log_filter.h"
#include "core/pipeline/remote_action_filter.h"
#include "core/pipeline/string_data.h"
#include "core/pipeline/touch_input_data.h"
#include "io/velorin_service.h"
#include "support/engine_fixture.h"
#include "support/source_path.h"

#include <gtest/gtest.h>

using namespace VLCore;
using nlohmann::json;

namespace {

// The end of a test chain: keeps what reaches it.
class RecordingFilter : public BaseFilter {
public:
    // The kind given here matters only when a filter is linked behind another; process does not
    // check it against the datum.
    explicit RecordingFilter(int input) : m_input(input) {}

    bool process(BaseData* data) override {
        // Keeps the text and not the pointer, because the data the tests send often live for one
        // loop pass only.
        received.push_back(data->toString());
        // The base call looks for a next filter. At the end of a chain it finds none, still gives
        // true and leaves the log line about no more filters that the flow test looks for.
        return BaseFilter::process(data);
    }
    int inputType() const override { return m_input; }
    int outputType() const override { return kDataNone; }

    std::vector<std::string> received;

private:
    int m_input;
};

// A datum that counts how often its text was made.
class CountingData : public BaseData {
public:
    int getType() const override { return kDataTouchInput; }
    // Counts up before use, so the first text is "datum 1" and the number in a text tells how many
    // were made. The counter is mutable because toString is const.
    std::string toString() const override { return "datum " + std::to_string(++made); }

    mutable int made = 0;
};

// The output is there for the log filter, which raises a type error without it; the JSON filter
// can be built from a name alone.
JsonData entry(const char* kind, const char* name) {
    return JsonData(
        json{{"filterName", kind}, {"FilterContent", {{"name", name}, {"output", "x"}}}});
}

JsonData config(std::initializer_list<JsonData> entries) {
    // Starts as an explicit array, since a default json is null and would stay null for an empty
    // list.
    json array = json::array();
    for (const auto& e : entries) array.push_back(e.value());
    return JsonData(array);
}

// Gives an empty text when nothing is thrown, which then fails the caller's search for the
// message. Exceptions of other types pass through to the test.
std::string typeErrorOf(ConfigurableChain& chain, const JsonData& data) {
    try {
        chain.configure(data);
    } catch (const json::type_error& error) {
        return error.what();
    }
    return "";
}

}  // namespace

class Chains : public VLTest::EngineFixture {};

TEST_F(Chains, ConfigureBuildsKnownKindsInOrderAndLinksThem) {
    ConfigurableChain chain;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(
        chain.configure(config({entry("logFilter", "a"), entry("unknownFilter", "u"),
                                entry("jsonFilter", "b"), entry("touchEventFilter", "c")})));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no count on the console";
    ASSERT_TRUE(chain.first());
    EXPECT_EQ(chain.first()->getName(), "a");
    // The unknown entry is skipped without failing the configuration and leaves no gap: b hangs
    // directly behind a.
    EXPECT_EQ(chain.first()->getNext()->getName(), "b");
    EXPECT_EQ(chain.last()->getName(), "c");
    EXPECT_FALSE(chain.flag());
}

TEST_F(Chains, ConfigureRefusesEmptyAndIncompatibleConfigurations) {
    ConfigurableChain empty;
    // An empty array and a default JsonData both count as nothing to configure: the result is
    // false and the chain stays empty.
    EXPECT_FALSE(empty.configure(JsonData(json::array())));
    EXPECT_FALSE(empty.configure(JsonData()));
    EXPECT_FALSE(empty.first());

    ConfigurableChain unknown;
    // True does not promise a filter: a list with only unknown kinds succeeds and leaves first()
    // null. Kinds are matched by case, so "LogFilter" is not "logFilter".
    EXPECT_TRUE(unknown.configure(config({entry("nothing", "n"), entry("LogFilter", "case")})));
    EXPECT_FALSE(unknown.first());

    // A JSON filter takes only a filter that takes JSON: the log filter can't follow it.
    ConfigurableChain mismatched;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(mismatched.configure(
        config({entry("jsonFilter", "j"), entry("logFilter", "l"), entry("logFilter", "never")})));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // A refused configuration is not rolled back. The filter linked before the mismatch stays,
    // here as both first and last.
    EXPECT_EQ(mismatched.first(), mismatched.last());
    EXPECT_EQ(mismatched.first()->getName(), "j");
}

TEST_F(Chains, EntriesWithoutRequiredMembersRaiseTheLibraryTypeError) {
    // The cases go from the outside in: the kind, the content's name, then the log filter's
    // output. An absent member reads as null, so the message names null; only the kind given as 3
    // is reported as a number.
    const struct {
        json element;
        const char* error;
    } cases[] = {
        {json{{"FilterContent", {{"name", "x"}}}}, "type must be string, but is null"},
        {json{{"filterName", 3}}, "type must be string, but is number"},
        {json{{"filterName", "jsonFilter"}}, "type must be string, but is null"},
        {json{{"filterName", "jsonFilter"}, {"FilterContent", json::object()}},
         "type must be string, but is null"},
        {json{{"filterName", "logFilter"}, {"FilterContent", {{"name", "l"}}}},
         "type must be string, but is null"},
    };
    for (const auto& c : cases) {
        ConfigurableChain chain;
        ::testing::internal::CaptureStdout();
        const std::string error = typeErrorOf(chain, JsonData(json::array({c.element})));
        ::testing::internal::GetCapturedStdout();
        // Searches for the reason and the error number separately, as the library puts its own
        // prefix in front of the reason.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.element.dump() << ": " << error;
        EXPECT_NE(error.find("type_error.302"), std::string::npos);
    }
}

TEST_F(Chains, AcceptRulesFollowTheDeclaredKinds) {
    const auto content = JsonData(json{{"name", "n"}, {"output", "x"}});
    const auto jsonFilter = std::make_shared<JsonFilter>(content);
    const auto logFilter = std::make_shared<LogFilter>(content);
    const auto takesJson = std::make_shared<RecordingFilter>(kDataJson);
    const auto takesTouch = std::make_shared<RecordingFilter>(kDataTouchInput);
    const auto takesAny = std::make_shared<RecordingFilter>(kDataAny);

    // accepts is asked of the earlier filter about the one to follow, so order matters: a JSON
    // filter may stand behind a log filter but not in front of it.
    EXPECT_TRUE(jsonFilter->accepts(takesJson));
    EXPECT_FALSE(jsonFilter->accepts(takesAny)) << "exact match only";
    EXPECT_FALSE(jsonFilter->accepts(logFilter));
    EXPECT_TRUE(logFilter->accepts(takesTouch));
    EXPECT_TRUE(logFilter->accepts(jsonFilter));
    EXPECT_TRUE(takesJson->accepts(takesAny)) << "the default lets any-kind filters follow";
    // The recording filter puts out kDataNone, which is not the touch input this follower asks
    // for.
    EXPECT_FALSE(takesJson->accepts(takesTouch));
    EXPECT_FALSE(jsonFilter->accepts(nullptr));

    EXPECT_FALSE(jsonFilter->setNext(takesTouch));
    // A refused setNext must leave the link empty, or data would flow into a filter that can't
    // take it.
    EXPECT_FALSE(jsonFilter->getNext());
    EXPECT_TRUE(jsonFilter->setNext(takesJson));
    EXPECT_EQ(jsonFilter->getNext(), takesJson);
}

// Every datum passes on; its text is written, unchanged, for each one the logger's level lets
// through, and never made for one it drops.
TEST_F(Chains, TheLogFilterWritesWhatItsLoggerTakesAndMakesNoOtherText) {
    LogFilter filter(JsonData(json{{"name", "log"}, {"output", "x"}}));
    // "x" is the output named in the filter's content, so this is the logger the filter writes to
    // and a level set here takes effect on it.
    const auto logger = VLIO::VelorinService::instance().getLogService()->getLogger("x");
    ASSERT_TRUE(logger);
    // The counts below hold only if the logger starts at a level that lets the filter's lines
    // through.
    ASSERT_EQ(logger->level(), Log::kLevelInfo);

    TouchInputData touch;
    touch.setId(7);
    EXPECT_TRUE(filter.process(&touch));
    EXPECT_TRUE(logged(touch.toString() + "\r\n"));
    CountingData counted;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(filter.process(&counted));
    // One text for each pass: a second toString call anywhere on the way would push the counter
    // beyond 3.
    EXPECT_EQ(counted.made, 3);
    for (const char* text : {"datum 1\r\n", "datum 2\r\n", "datum 3\r\n"})
        EXPECT_TRUE(logged(text)) << text;

    for (const int dropping : {Log::kLevelWarning, Log::kLevelError}) {
        logger->setLevel(dropping);
        EXPECT_TRUE(filter.process(&counted));
        EXPECT_EQ(counted.made, 3) << dropping;
    }
    // Has to be asked before the level goes back. The dropped data made no text, so number 4 is
    // still unused and appears with the next datum that is let through.
    EXPECT_FALSE(logged("datum 4"));
    logger->setLevel(Log::kLevelInfo);
    EXPECT_TRUE(filter.process(&counted));
    EXPECT_TRUE(logged("datum 4\r\n"));
}

TEST_F(Chains, TextFlowsThroughAsJsonAndTheLastFilterEndsTheChain) {
    ConfigurableChain chain;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(chain.configure(config({entry("logFilter", "log"), entry("jsonFilter", "json")})));
    ::testing::internal::GetCapturedStdout();
    const auto end = std::make_shared<RecordingFilter>(kDataJson);
    ASSERT_TRUE(chain.append(end));

    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& text :
         {std::string("{\"b\":2,\"a\":\"白\"}"), bom + "{\"b\":2,\"a\":\"白\"}"}) {
        // Built from a char pointer, the datum only borrows the characters; text stays alive for
        // the whole loop pass and so outlasts the call.
        StringData data(text.c_str());
        EXPECT_TRUE(chain.first()->process(&data));
    }
    // Both inputs give the same text. The byte order mark is dropped, the library keeps object
    // members sorted by key, so a comes before b, and the non-ASCII character is written
    // unescaped.
    EXPECT_EQ(end->received,
              (std::vector<std::string>{"{\"a\":\"白\",\"b\":2}", "{\"a\":\"白\",\"b\":2}"}));
    EXPECT_TRUE(logged(": no more filter to be processed."));
}

TEST_F(Chains, BadInputIsRefusedWithoutCrashing) {
    ConfigurableChain guarded;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(guarded.configure(config({entry("logFilter", "log"), entry("jsonFilter", "j")})));
    ::testing::internal::GetCapturedStdout();
    guarded.append(std::make_shared<RecordingFilter>(kDataJson));

    // Behind another filter the parse error and the bad cast turn into false.
    for (const char* text : {"not json", "{\"a\":", "", "\xEF\xBB", "\xEF\xBB\xBF"}) {
        // The texts are plain garbage, an object cut short, nothing at all, two of the three bytes
        // of a byte order mark, and a whole mark with nothing behind it.
        StringData data(text);
        EXPECT_FALSE(guarded.first()->process(&data)) << text;
    }
    TouchInputData touch;
    EXPECT_FALSE(guarded.first()->process(&touch));
    EXPECT_TRUE(logged("parse error"));

    // As the chain's first filter the JSON filter leaves the error to the caller.
    const auto first = std::make_shared<JsonFilter>(JsonData(json{{"name", "j"}}));
    StringData bad("{oops");
    EXPECT_THROW(first->process(&bad), json::parse_error);
    EXPECT_THROW(first->process(&touch), std::bad_cast);
    EXPECT_THROW(first->process(nullptr), std::bad_cast);
}

TEST_F(Chains, DumpListsTheFilterNames) {
    ConfigurableChain chain;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(chain.configure(config({entry("logFilter", "a"), entry("logFilter", "b")})));
    ::testing::internal::GetCapturedStdout();
    chain.append(std::make_shared<RecordingFilter>(kDataAny));
    chain.dump(VLIO::VelorinService::instance().getLogService()->getLogger("default"));
    // The recording filter was given no name, so nothing stands between the last arrow and the
    // line end.
    EXPECT_TRUE(logged("chain::a-->b-->\n"));
}

TEST_F(Chains, RemoveRelinksTheNeighbours) {
    ConfigurableChain chain;
    const auto a = std::make_shared<RecordingFilter>(kDataAny);
    const auto b = std::make_shared<RecordingFilter>(kDataAny);
    const auto c = std::make_shared<RecordingFilter>(kDataAny);
    // Each takes any kind, which the default rule lets follow even a filter that puts out
    // kDataNone.
    for (const auto& f : {a, b, c}) ASSERT_TRUE(chain.append(f));
    EXPECT_FALSE(chain.append(nullptr));
    EXPECT_TRUE(chain.remove(b));
    EXPECT_EQ(a->getNext(), c);
    // A filter that has left the chain is no longer found, so removing it again is false and
    // changes nothing.
    EXPECT_FALSE(chain.remove(b));
    EXPECT_FALSE(chain.remove(nullptr));
    EXPECT_TRUE(chain.remove(a));
    // Removing the head has to move first() on to the next filter, here c, since b went before.
    EXPECT_EQ(chain.first(), c);
}

TEST_F(Chains, ShippedConfigurationsBuild) {
    auto& service = VLIO::VelorinService::instance();
    service.setConfig("LocalInputChain", VLTest::sourcePath("config/localInputChain.json").c_str());
    service.setConfig("RemoteInputChain",
                      VLTest::sourcePath("config/remoteInputChain.json").c_str());
    // The pool is asked by the name used in setConfig, so the files must be set before this.
    const auto localConfig = ConfigPool::instance().get("LocalInputChain");
    const auto remoteConfig = ConfigPool::instance().get("RemoteInputChain");
    ASSERT_TRUE(localConfig && remoteConfig);

    ::testing::internal::CaptureStdout();
    ConfigurableChain local;
    ASSERT_TRUE(local.configure(*localConfig));
    // The screen's action detector takes touch input and must be able to follow.
    EXPECT_TRUE(local.append(std::make_shared<RecordingFilter>(kDataTouchInput)));

    ConfigurableChain remote;
    ASSERT_TRUE(remote.configure(*remoteConfig));
    ::testing::internal::GetCapturedStdout();
    // Text in, parsed, turned into an action and filed in the data hub's own hub.
    const auto first = remote.first();
    ASSERT_TRUE(std::dynamic_pointer_cast<JsonFilter>(first));
    ASSERT_TRUE(std::dynamic_pointer_cast<RemoteActionFilter>(first->getNext()));
    // The action filter's successor is the last filter, so the chain is exactly three long.
    EXPECT_EQ(first->getNext()->getNext(), remote.last());
    // The end of the chain is the data hub's own object and not a new filter, so actions filed
    // through this chain land where the data hub's other users look.
    EXPECT_EQ(remote.last(), DataHub::instance()->getActionHub());
    // Two null pointers would have passed the comparison above.
    ASSERT_TRUE(remote.last());
    service.setConfig("LocalInputChain", "");
    service.setConfig("RemoteInputChain", "");
}
