/*
 * Exercises actions made of timed samples: the text form of one sample, the reading and writing of
 * whole actions, the merging of fragments, and the limit kMaxSequenceSamples when reading and when
 * merging. Samples travel as strings inside the data array, so tests build them with stylus and
 * mostly compare them by toString. A fragment is first filled from JSON and then handed to merge,
 * which takes it if the id and the sample type match and the action has hasMoreData set. Expected
 * failures are mostly checked by their message, through errorOf.
 */
#include "core/action/sequenced_action.h"
#include "core/action/action_fragment.h"
#include "core/action/drawing_action.h"
#include "core/action/eraser_action.h"
#include "core/action/manipulation_action.h"
#include "core/action/sample_limit.h"
#include "core/action/selection_action.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/stylus_point.h"
#include "core/json_data.h"
#include "core/point.h"
#include "support/board_json.h"
#include "support/hostile_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace VLCore;
using DataModel::MatrixData;
using DataModel::StylusPoint;
using nlohmann::json;

namespace {

// A bare action over stylus samples, so that the base class is tested without what the concrete
// actions add. The fixed id gives the fragments something to be addressed to, because merge
// compares ids.
class Samples : public SequencedAction<StylusPoint> {
public:
    Samples() { setId(Guid("01234567-89ab-cdef-0123-456789abcdef")); }
};

// The second value is x + 1 and the third is fixed, so x alone tells samples apart: stylus(1, 7,
// 1100) holds 7, 8 and 0.5.
SequenceData<StylusPoint> stylus(int type, float x, int64_t time) {
    return SequenceData<StylusPoint>(type, StylusPoint(x, x + 1, 0.5f), time);
}

// The samples a reader of T holds, whether a whole action or a fragment.
template <typename T>
size_t samplesOf(const BaseAction& reader) {
    // The pointer cast yields null if the reader is not a whole action. The reference cast below
    // then throws std::bad_cast if it is no fragment of T either, so a wrong T in a table cannot
    // pass for a reader with zero samples.
    if (const auto* action = dynamic_cast<const SequencedAction<T>*>(&reader))
        return action->sampleCount();
    return dynamic_cast<const ActionFragment<T>&>(reader).getSamples().size();
}

template <typename Call>
std::string errorOf(Call call) {
    // An empty result means that nothing was thrown, so comparing with an expected message also
    // fails when the call succeeds. The exception ends here, which lets a test look afterwards at
    // the state the failed call left behind.
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(SequenceData, WritesOneCompactStringPerSampleIntoArraysOnly) {
    // The text is compared whole, so it fixes the form on the wire: keys in alphabetical order,
    // six decimals for each coordinate and no blanks.
    SequenceData<StylusPoint> sample(1, StylusPoint(10, 20, 0.5f), 1000);
    json array = json::array();
    EXPECT_TRUE(sample.toJson(array));
    ASSERT_EQ(array.size(), 1u);
    EXPECT_EQ(array[0],
              "{\"data\":\"10.000000,20.000000,0.500000\",\"occurTime\":1000,\"type\":1}");
    EXPECT_EQ(sample.toString(), array[0].get<std::string>());

    // Neither an object nor null is an array to append to. toJson still returns true for them, so
    // its result does not tell whether a sample was added.
    for (json other : {json::object(), json()}) {
        const json before = other;
        EXPECT_TRUE(sample.toJson(other));
        EXPECT_EQ(other, before);
    }

    MatrixData matrix;
    // The arguments are x0, y0, x1, y1, while the text sorts its keys, so x1 with 3 comes before
    // y0 with 2. Matrix data is a nested object here, not a string of numbers as for a stylus
    // point.
    matrix.set(1, 2, 3, 4);
    EXPECT_EQ(
        SequenceData<MatrixData>(0, matrix, 5).toString(),
        "{\"data\":{\"x0\":1.0,\"x1\":3.0,\"y0\":2.0,\"y1\":4.0},\"occurTime\":5,\"type\":0}");
}

TEST(SequenceData, ReadsNumbersAndRejectsBooleanTypes) {
    SequenceData<StylusPoint> sample;
    // Fractions are cut off, not rounded: 1000.7 is read as 1000 and 2.9 as 2.
    ASSERT_TRUE(sample.fromString("{\"data\":\"1,2,0.5\",\"occurTime\":1000.7,\"type\":2.9}"));
    EXPECT_EQ(sample.getOccurTime(), 1000);
    EXPECT_EQ(sample.getType(), 2);
    EXPECT_EQ(sample.getData(), StylusPoint(1, 2, 0.5f));

    // The same sample is read into again, so this also shows that the coordinates 1, 2 and 0.5 of
    // the previous read do not survive.
    ASSERT_TRUE(sample.fromString("{\"data\":5,\"occurTime\":1,\"type\":1}"));
    EXPECT_EQ(sample.getData(), StylusPoint()) << "data of another kind leaves it zero";

    // In the first two errors the word type is the JSON library's term for a kind of value, not
    // the key of that name: the second text has a good type and lacks occurTime. A missing
    // occurTime is thus reported as null, whereas missing data is reported as a key not found.
    const struct {
        const char* text;
        const char* error;
    } failures[] = {
        {"{\"data\":\"1,2,3\",\"occurTime\":1,\"type\":true}",
         "type must be number, but is boolean"},
        {"{\"data\":\"1,2,3\",\"type\":1}", "type must be number, but is null"},
        {"{\"occurTime\":1,\"type\":1}", "key 'data' not found"},
        {"{\"data\":\"x,2,3\",\"occurTime\":1,\"type\":1}", "invalid stof argument"},
    };
    // The messages are searched for as parts, because the JSON library puts its own prefix with an
    // error number in front.
    for (const auto& f : failures)
        EXPECT_NE(errorOf([&] { sample.fromString(f.text); }).find(f.error), std::string::npos)
            << f.text;
}

// The compact shape every peer writes is read without a JSON parse: texts on either side of that
// shape must give the same sample, or the same error, as the parse itself.
TEST(SequenceData, TextsNearTheCompactShapeReadAsTheirParse) {
    // The texts differ from the compact shape in several ways: numbers past the range of their
    // field (4294967296 is 2^32, too big for a 32-bit int), numbers that JSON does not allow (01
    // or a lone minus), strings with escapes, control characters or bytes that are not UTF-8, keys
    // repeated, reordered or absent, and characters after the closing brace. When the reader's
    // shortcut changes, a text on each side of the new border belongs here.
    const char* const texts[] = {
        R"({"data":"10.000000,20.000000,0.500000","occurTime":1765600000000,"type":1})",
        R"({"data":"1,2,0.5,7","occurTime":-5,"type":-3})",
        R"({"data":"1,2,0.5","occurTime":0,"type":0})",
        R"({"data":"1,2,0.5","occurTime":-0,"type":2})",
        R"({"data":"1,2","occurTime":1,"type":1})",
        R"({"data":"","occurTime":1,"type":1})",
        R"({"data":"x,2,3","occurTime":1,"type":1})",
        R"({"data":"1,2,1e99","occurTime":1,"type":1})",
        R"({"data":"1,2,3,4","occurTime":1,"type":1})",
        R"({"data":"1,2,3"","occurTime":1,"type":1})",
        "{\"data\":\"1,2,\xc3\xa9\",\"occurTime\":1,\"type\":1}",
        "{\"data\":\"1,2,\xff\",\"occurTime\":1,\"type\":1}",
        "{\"data\":\"1,2,\t3\",\"occurTime\":1,\"type\":1}",
        "{\"data\":\"1,2,\x7f\",\"occurTime\":1,\"type\":1}",
        R"({"data":"1,2,\u0033","occurTime":1,"type":1})",
        R"({"data":"0.1,-0.000000,1234567.12345678","occurTime":1,"type":1})",
        R"({"data":"16777217,8388608.5,0.123456789","occurTime":1,"type":1})",
        R"({"data":"1,2,3","occurTime":01,"type":1})",
        R"({"data":"1,2,3","occurTime":-,"type":1})",
        R"({"data":"1,2,3","occurTime":1.5,"type":1})",
        R"({"data":"1,2,3","occurTime":1e3,"type":1})",
        R"({"data":"1,2,3","occurTime":999999999999999999,"type":1})",
        R"({"data":"1,2,3","occurTime":18446744073709551615,"type":1})",
        R"({"data":"1,2,3","occurTime":99999999999999999999,"type":1})",
        R"({"data":"1,2,3","occurTime":1,"type":999999999})",
        R"({"data":"1,2,3","occurTime":1,"type":2147483647})",
        R"({"data":"1,2,3","occurTime":1,"type":4294967296})",
        R"({"data":"1,2,3","occurTime":1,"type":true})",
        R"({"data":"1,2,3","occurTime":1,"type":1} )",
        R"({"data":"1,2,3","occurTime":1,"type":1}x)",
        R"({"data":"1,2,3","occurTime":1,"type":1)",
        R"({"data":"1,2,3","occurTime":1,"type":1,"type":2})",
        R"({"type":1,"occurTime":1,"data":"1,2,3"})",
        R"({ "data":"1,2,3","occurTime":1,"type":1})",
        R"({"data":"1,2,3","occurTime":1})",
    };
    for (const char* text : texts) {
        // Both samples are new for each text, because what a failure leaves behind is compared
        // too. When json::parse throws, parsed has not been touched at all, so read must then
        // still hold its initial values as well.
        SequenceData<StylusPoint> parsed, read;
        const std::string parseError =
            errorOf([&] { parsed.fromJson(JsonData(json::parse(text))); });
        const std::string readError = errorOf([&] { read.fromString(text); });
        EXPECT_EQ(readError, parseError) << text;
        EXPECT_EQ(read.getType(), parsed.getType()) << text;
        EXPECT_EQ(read.getOccurTime(), parsed.getOccurTime()) << text;
        EXPECT_EQ(read.getData(), parsed.getData()) << text;
    }
}

TEST(SequencedActions, DurationSpansFirstToLastSample) {
    // The times are neither sorted nor clamped: 1000 followed by 400 gives 400 - 1000 = -600.
    // Fewer than two samples give 0.
    const struct {
        std::vector<int64_t> times;
        int64_t expected;
    } cases[] = {{{}, 0}, {{1000}, 0}, {{1000, 1200, 1350}, 350}, {{1000, 400}, -600}};
    for (const auto& c : cases) {
        Samples action;
        for (const auto t : c.times) action.appendSample(stylus(1, 0, t));
        EXPECT_EQ(action.duration(), c.expected);
    }
}

TEST(SequencedActions, WriteSamplesTakesTheHalfOpenRange) {
    Samples action;
    // Sample i has x = i and time 1000 + i, so a written sample shows which index it came from.
    // The first one has type 0 and the rest type 1.
    for (int i = 0; i < 25; ++i) action.appendSample(stylus(i == 0 ? 0 : 1, float(i), 1000 + i));
    JsonData message;
    EXPECT_EQ(action.writeSamples(10, 20, message), 10);
    ASSERT_EQ(message.value()["data"].size(), 10u);
    EXPECT_EQ(message.value()["data"][0], stylus(1, 10, 1010).toString());
    EXPECT_EQ(message.value()["data"][9], stylus(1, 19, 1019).toString());

    // An empty range still sets data, replacing the ten samples of the call before; writeSamples
    // does not append to what is there.
    EXPECT_EQ(action.writeSamples(20, 20, message), 0);
    EXPECT_EQ(message.value()["data"], json::array());

    // The 25 samples have the indexes 0 to 24, so an end of 26 runs past them. The range has to be
    // checked before the message is changed, which the surviving old value shows.
    JsonData past(json{{"data", "old"}});
    EXPECT_EQ(errorOf([&] { action.writeSamples(20, 26, past); }), "invalid vector<T> subscript");
    EXPECT_EQ(past.value()["data"], "old");
    EXPECT_EQ(errorOf([&] { action.sampleAt(25); }), "invalid vector<T> subscript");
}

TEST(SequencedActions, MergeTakesOnlyFragmentsOfAnActionThatExpectsMore) {
    // The first id passed in below is the one of Samples without its dashes, and both spellings
    // must read as the same Guid for merge to accept the fragment.
    const auto fragmentText = [](const char* id) {
        return json{{"packetType", 1},
                    {"_id", id},
                    {"senderId", ""},
                    {"sessionId", ""},
                    {"pageId", ""},
                    {"targetId", ""},
                    {"isFragment", true},
                    {"hasMoreData", false},
                    {"data", {stylus(1, 7, 1100).toString(), stylus(2, 8, 1200).toString()}}}
            .dump();
    };
    const auto fragment = std::make_shared<ActionFragment<StylusPoint>>();
    ASSERT_TRUE(fragment->fromString(fragmentText("0123456789abcdef0123456789abcdef")));
    const auto stranger = std::make_shared<ActionFragment<StylusPoint>>();
    ASSERT_TRUE(stranger->fromString(fragmentText("ffffffffffffffffffffffffffffffff")));
    // It gets the right id, so the id cannot be what merge turns down.
    const auto wrongType = std::make_shared<ActionFragment<Point>>();
    wrongType->setId(Guid("0123456789abcdef0123456789abcdef"));

    Samples action;
    action.appendSample(stylus(0, 1, 1000));
    EXPECT_FALSE(action.merge(fragment)) << "the first message said no more data follows";
    // While this flag is off even the matching fragment is refused, so the refusals of stranger
    // and wrongType prove something only after it is set.
    action.setHasMoreData(true);
    EXPECT_FALSE(action.merge(stranger));
    EXPECT_FALSE(action.merge(wrongType));
    EXPECT_EQ(action.sampleCount(), 1u);
    EXPECT_TRUE(action.merge(fragment));
    ASSERT_EQ(action.sampleCount(), 3u);
    EXPECT_EQ(action.sampleAt(1).toString(), stylus(1, 7, 1100).toString());
    EXPECT_EQ(action.lastSampleType(), 2);
    // The merged fragment itself says hasMoreData false, so the flag is not taken over from it.
    EXPECT_TRUE(action.hasMoreData()) << "a merge leaves hasMoreData alone";
}

// A drawer whose link dropped sends its stroke again from the start: what the receiver holds
// already comes again, partly or wholly, and each sample must be drawn once, in order.
TEST(SequencedActions, MergeTakesEachSampleOnce) {
    using Sample = std::tuple<int, float, int64_t>;
    // In the second case 120 is the last time held, so the samples at 110 and 120 are skipped and
    // those at 130 and 140 added. In the last case the times are all 110, so time alone cannot
    // decide: {1, 2, 110} is already held, {1, 3, 110} is new, and the second {1, 2, 110} is
    // dropped again.
    const struct {
        const char* what;
        std::vector<Sample> held;
        std::vector<Sample> fragment;
        std::vector<Sample> expected;
    } cases[] = {
        {"new samples only",
         {{0, 1, 100}, {1, 2, 110}},
         {{1, 3, 120}, {2, 4, 130}},
         {{0, 1, 100}, {1, 2, 110}, {1, 3, 120}, {2, 4, 130}}},
        {"the whole stroke again",
         {{0, 1, 100}, {1, 2, 110}, {1, 3, 120}},
         {{1, 2, 110}, {1, 3, 120}, {1, 4, 130}, {2, 5, 140}},
         {{0, 1, 100}, {1, 2, 110}, {1, 3, 120}, {1, 4, 130}, {2, 5, 140}}},
        {"nothing new", {{0, 1, 100}, {1, 2, 110}}, {{1, 2, 110}}, {{0, 1, 100}, {1, 2, 110}}},
        {"samples of one millisecond kept apart",
         {{0, 1, 100}, {1, 2, 110}},
         {{1, 2, 110}, {1, 3, 110}, {1, 2, 110}},
         {{0, 1, 100}, {1, 2, 110}, {1, 3, 110}}},
    };
    for (const auto& c : cases) {
        Samples action;
        action.setHasMoreData(true);
        for (const auto& [type, x, time] : c.held) action.appendSample(stylus(type, x, time));
        auto fragment = std::make_shared<ActionFragment<StylusPoint>>();
        fragment->setId(action.getId());
        json data = json::array();
        for (const auto& [type, x, time] : c.fragment) stylus(type, x, time).toJson(data);
        fragment->fromString(json{
            {"packetType", 1},
            {"_id", action.getId().str()},
            {"senderId", ""},
            {"sessionId", ""},
            {"pageId", ""},
            {"targetId", ""},
            {"isFragment", true},
            {"hasMoreData", true},
            {"data", data}}.dump());
        // True is also expected when nothing is added, as in the third case: it says that the
        // fragment belonged to this action, not that the action grew.
        EXPECT_TRUE(action.merge(fragment)) << c.what;
        // Comparing the texts covers type, coordinates, time and order at once.
        std::vector<std::string> got, expected;
        for (unsigned i = 0; i < action.sampleCount(); ++i)
            got.push_back(action.sampleAt(i).toString());
        for (const auto& [type, x, time] : c.expected)
            expected.push_back(stylus(type, x, time).toString());
        EXPECT_EQ(got, expected) << c.what;
    }
}

TEST(SequencedActions, FromJsonReadsEveryShapeOfData) {
    const std::string a = stylus(0, 1, 1).toString();
    const std::string b = stylus(1, 2, 2).toString();
    // An array or an object gives one sample per value, a lone string gives one, and null gives
    // none. The keys z and y are no indexes, yet the object's values are read.
    const struct {
        json data;
        unsigned count;
    } cases[] = {{json::array({a, b}), 2}, {json{{"z", a}, {"y", b}}, 2}, {a, 1}, {nullptr, 0}};
    for (const auto& c : cases) {
        Samples action;
        json message = {{"packetType", 1},     {"_id", ""},           {"senderId", ""},
                        {"sessionId", ""},     {"pageId", ""},        {"targetId", ""},
                        {"isFragment", false}, {"hasMoreData", true}, {"data", c.data}};
        ASSERT_TRUE(action.fromJson(JsonData(message)));
        EXPECT_EQ(action.sampleCount(), c.count) << c.data;
    }

    // Null data is read as no samples, but leaving the key out is an error; the two are not
    // interchangeable.
    json message = {{"packetType", 1},     {"_id", ""},          {"senderId", ""},
                    {"sessionId", ""},     {"pageId", ""},       {"targetId", ""},
                    {"isFragment", false}, {"hasMoreData", true}};
    Samples missing;
    EXPECT_NE(errorOf([&] { missing.fromJson(JsonData(message)); }).find("key 'data' not found"),
              std::string::npos);
    // The 3 stands between two good samples: reading fails after a and never reaches b, hence the
    // count of one below.
    message["data"] = json::array({a, 3, b});
    Samples partly;
    EXPECT_NE(errorOf([&] {
                  partly.fromJson(JsonData(message));
              }).find("type must be string, but is number"),
              std::string::npos);
    EXPECT_EQ(partly.sampleCount(), 1u) << "samples read before the failure stay";
    message["data"] = json::array({"{broken"});
    EXPECT_THROW(Samples().fromJson(JsonData(message)), json::parse_error);
}

TEST(SequencedActions, ReadersRefuseMoreSamplesThanAnyGestureHasBeforeBuildingOne) {
    const std::string sender = VLTest::idText(7);
    // Each case names the sample type its reader is built on, as samplesOf needs it: stylus points
    // for packet type 1, Point for 2 and 15, MatrixData for 3. make returns a fresh reader, so its
    // count starts at zero.
    const struct {
        int packetType;
        bool fragment;
        std::function<std::shared_ptr<BaseAction>()> make;
        size_t (*samples)(const BaseAction&);
    } cases[] = {
        {1, false, [] { return std::make_shared<DrawingAction>(); }, samplesOf<StylusPoint>},
        {2, false, [] { return std::make_shared<SelectionAction>(); }, samplesOf<Point>},
        {3, false, [] { return std::make_shared<ManipulationAction>(); }, samplesOf<MatrixData>},
        {15, false, [] { return std::make_shared<EraserAction>(); }, samplesOf<Point>},
        {1, true, [] { return std::make_shared<ActionFragment<StylusPoint>>(); },
         samplesOf<StylusPoint>},
        {2, true, [] { return std::make_shared<ActionFragment<Point>>(); }, samplesOf<Point>},
        {3, true, [] { return std::make_shared<ActionFragment<MatrixData>>(); },
         samplesOf<MatrixData>},
    };
    // The id goes through Guid because the message shows it as Guid writes it, which need not be
    // the spelling in the JSON.
    const std::string refusal =
        "sequence of 10001 samples from " + Guid(sender).str() + " refused: more than 10000";
    for (const auto& c : cases) {
        const json message = json::parse(
            VLTest::sequenceMessage(c.packetType, sender, kMaxSequenceSamples + 1, c.fragment));
        const auto reader = c.make();
        EXPECT_EQ(errorOf([&] { reader->fromJson(JsonData(message)); }), refusal) << c.packetType;
        // Nothing may have been kept, unlike with a broken sample in the middle of the data, where
        // the earlier ones stay. The count therefore has to be checked before the first sample is
        // read in.
        EXPECT_EQ(c.samples(*reader), 0u) << c.packetType;
    }

    // The limit itself is allowed: 10000 samples are read and 10001 are refused.
    DrawingAction full;
    full.fromJson(JsonData(json::parse(VLTest::sequenceMessage(1, sender, kMaxSequenceSamples))));
    EXPECT_EQ(full.sampleCount(), kMaxSequenceSamples);
}

TEST(SequencedActions, FragmentsStopAtTheSampleLimit) {
    Samples action;
    action.setHasMoreData(true);
    // Since i + 1 stays below 10000, this appends 9999 samples. They are all equal, which works
    // because appendSample keeps repeats; dropping those is the business of merge.
    for (size_t i = 0; i + 1 < kMaxSequenceSamples; ++i) action.appendSample(stylus(1, 1, 1000));
    // The id in the message is replaced by the action's own, or merge would turn the fragment away
    // as a stranger's and return false.
    const auto fragmentOf = [&](size_t count) {
        json message = json::parse(VLTest::sequenceMessage(1, VLTest::idText(7), count, true));
        message["_id"] = action.getId().str();
        const auto fragment = std::make_shared<ActionFragment<StylusPoint>>();
        fragment->fromJson(JsonData(message));
        return fragment;
    };
    // 9999 + 2 = 10001 is over the limit, and the fragment is refused whole instead of being cut
    // to the one sample that would fit. The action stays usable: the next fragment brings it to
    // 9999 + 1 = 10000.
    EXPECT_THROW(action.merge(fragmentOf(2)), std::length_error);
    EXPECT_EQ(action.sampleCount(), kMaxSequenceSamples - 1) << "none of them taken";
    EXPECT_TRUE(action.merge(fragmentOf(1)));
    EXPECT_EQ(action.sampleCount(), kMaxSequenceSamples);
}

TEST(ActionFragments, ReadSamplesErasedStrokesAndGroup) {
    const std::string ids[] = {"11111111-1111-1111-1111-111111111111",
                               "22222222-2222-2222-2222-222222222222"};
    json message = {{"packetType", 15},
                    {"_id", ids[0]},
                    {"senderId", ids[1]},
                    {"sessionId", ""},
                    {"pageId", ""},
                    {"targetId", ""},
                    {"isFragment", true},
                    {"hasMoreData", false},
                    {"groupId", ""},
                    {"selectionResult", nullptr},
                    {"erasingResult", {ids[0], ids[1]}}};
    message["data"] = json::array();
    for (int i = 0; i < 3; ++i)
        message["data"].push_back(SequenceData<Point>(1, Point(float(i), 0), i).toString());

    ActionFragment<Point> fragment;
    ASSERT_TRUE(fragment.fromString(message.dump()));
    EXPECT_TRUE(fragment.isFragment());
    EXPECT_EQ(fragment.getSamples().size(), 3u);
    ASSERT_EQ(fragment.getErasingResult().size(), 2u);
    EXPECT_EQ(fragment.getErasingResult()[1].str(), ids[1]);
    EXPECT_FALSE(fragment.getGroupId().isValid());
    EXPECT_FALSE(fragment.send());

    const json written = json::parse(fragment.toString());
    // A missing selection result is still written, as null, and missing erased strokes are written
    // as an empty array further down. An invalid group is left out altogether.
    EXPECT_EQ(written["selectionResult"], nullptr);
    EXPECT_EQ(written["erasingResult"], json::array({ids[0], ids[1]}));
    EXPECT_EQ(written["data"].size(), 3u);
    EXPECT_FALSE(written.contains("groupId"));

    message["groupId"] = ids[1];
    message.erase("erasingResult");
    ActionFragment<Point> grouped;
    ASSERT_TRUE(grouped.fromString(message.dump()));
    EXPECT_EQ(grouped.getGroupId().str(), ids[1]);
    EXPECT_TRUE(grouped.getErasingResult().empty());
    EXPECT_EQ(json::parse(grouped.toString())["erasingResult"], json::array());

    // Unlike erasingResult, data is required. The fragment's fromString turns both the missing key
    // and unparsable text into false, while its fromJson lets the JSON exception out; SequenceData
    // differs, as its fromString throws.
    json withoutData = message;
    withoutData.erase("data");
    EXPECT_FALSE(ActionFragment<Point>().fromString(withoutData.dump()));
    EXPECT_FALSE(ActionFragment<Point>().fromString("{nope"));
    EXPECT_THROW(ActionFragment<Point>().fromJson(JsonData(withoutData)), json::out_of_range);
}
