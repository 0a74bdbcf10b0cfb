/*
 * Checks how a stroke gathers points, tells its owner about them and is read from JSON. Samples
 * reach it one at a time, in batches or as text, and a flag on the adding calls marks the end of
 * the stroke. The changed callback fires once per adding call, even if the call stores nothing.
 * The last tests run a writer thread against a reader: the point list is only looked at between
 * lock and unlock, and the finished flag tells the reader when to stop polling.
 */
#include "core/datamodel/stroke.h"
#include "core/datamodel/order_stamp.h"
#include "core/json_data.h"
#include "core/point.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace VLCore::DataModel;
using nlohmann::json;

namespace {

// A complete stroke object in which only the point text varies; tests that need a broken or
// extended one change a member afterwards. The id is given without dashes, and the stroke returns
// it with them.
json strokeJson(const std::string& points) {
    return json{
        {"strokeId", "0123456789abcdef0123456789abcdef"},
        {"pt", points},
        {"order", 42},
        {"pageNo", 3},
        {"penStyle", {{"strokeThickness", 5}, {"strokeColor", "#ff00ff00"}, {"penType", 1}}}};
}

// Copies the points while the lock is held, so the result can be compared after unlocking without
// depending on the stroke's own list.
std::vector<StylusPoint> pointsOf(Stroke& stroke) {
    stroke.lock();
    std::vector<StylusPoint> points = stroke.getPoints();
    stroke.unlock();
    return points;
}

}  // namespace

TEST(Stroke, StylusSamplesCloserThanTwoAreDroppedButStillNotify) {
    Stroke stroke;
    int calls = 0;
    stroke.setChangedCallback([&](BaseModel* model, ModelChangeEvent event) {
        EXPECT_EQ(model, &stroke);
        EXPECT_EQ(event, kModelPointAdded);
        ++calls;
    });
    stroke.addPoint(StylusPoint(0, 0, 0.5f), false);
    stroke.addPoint(StylusPoint(1, 1, 0.5f), false);  // 1.41 away
    stroke.addPoint(StylusPoint(3, 0, 0.5f), false);  // 3 away from (0, 0)
    stroke.addPoint(StylusPoint(5, 0, 0.5f), false);  // exactly 2: kept
    // Four calls for three stored points: the sample at (1, 1) was dropped but still reported.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(pointsOf(stroke),
              (std::vector<StylusPoint>{{0, 0, 0.5f}, {3, 0, 0.5f}, {5, 0, 0.5f}}));
    EXPECT_FALSE(stroke.isFinished());

    stroke.addPoint(StylusPoint(5, 0, 0.5f), true);  // repeats the last point: left out
    EXPECT_TRUE(stroke.isFinished());
    EXPECT_EQ(stroke.getPointCount(), 3);
}

// Where the pen left is part of the stroke, however close to the last sample: a quick stroke
// whose moves were merged into one keeps its end. Only an end on the last point adds nothing.
TEST(Stroke, TheEndSampleIsKeptWhenCloseButApart) {
    const StylusPoint press(0, 0, 0.5f), move(30, 40, 0.5f);
    // Distance is measured from the last stored point, not the last one offered. In the jitter
    // case (31, 40) is 1 away from the move and is dropped, then the end at (30, 41) is also 1
    // away but is stored because it is the end.
    const struct {
        const char* what;
        std::vector<StylusPoint> samples;
        std::vector<StylusPoint> kept;
    } cases[] = {
        {"a click", {press, press}, {press}},
        {"a click that slipped", {press, {1, 0, 0.5f}}, {press, {1, 0, 0.5f}}},
        {"one move, released there", {press, move, move}, {press, move}},
        {"one move, released beside it",
         {press, move, {31, 40, 0.5f}},
         {press, move, {31, 40, 0.5f}}},
        {"a jitter before the end",
         {press, move, {31, 40, 0.5f}, {30, 41, 0.5f}},
         {press, move, {30, 41, 0.5f}}},
    };
    for (const auto& c : cases) {
        Stroke oneByOne, together;
        for (size_t i = 0; i < c.samples.size(); ++i)
            oneByOne.addPoint(c.samples[i], i + 1 == c.samples.size());
        // The same samples in one batch must give the same stroke, so only the last entry of a
        // batch may be treated as the end.
        together.addPoints(c.samples, true);
        EXPECT_EQ(pointsOf(oneByOne), c.kept) << c.what;
        EXPECT_EQ(pointsOf(together), c.kept) << c.what;
        EXPECT_TRUE(oneByOne.isFinished() && together.isFinished()) << c.what;
    }
}

TEST(Stroke, PointsAddedTogetherAreFilteredAsOneByOneWithOneCallback) {
    // Kept are x = 0, 3, 5 and 5.5, the last only because it ends the stroke. The split after the
    // second point makes the first sample of the next batch be measured against a point stored by
    // the batch before.
    const std::vector<StylusPoint> points = {
        {0, 0, 0.5f}, {1, 1, 0.5f}, {3, 0, 0.5f}, {5, 0, 0.5f}, {5.5f, 0, 0.5f}};
    Stroke together, oneByOne;
    int calls = 0;
    together.setChangedCallback([&](BaseModel*, ModelChangeEvent) { ++calls; });
    together.addPoints({points.begin(), points.begin() + 2}, false);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(together.isFinished());
    together.addPoints({points.begin() + 2, points.end()}, true);
    EXPECT_EQ(calls, 2);
    for (size_t i = 0; i < points.size(); ++i) oneByOne.addPoint(points[i], i + 1 == points.size());
    EXPECT_EQ(pointsOf(together), pointsOf(oneByOne));
    EXPECT_TRUE(together.isFinished());

    // An end without points of its own still finishes the stroke and tells its element.
    Stroke ended;
    // This stroke shares the counter with the one above, so the expected total becomes 3.
    ended.setChangedCallback([&](BaseModel*, ModelChangeEvent) { ++calls; });
    ended.addPoints({}, true);
    EXPECT_TRUE(ended.isFinished());
    EXPECT_EQ(calls, 3);
}

TEST(Stroke, InputPointsAreAllKept) {
    Stroke stroke;
    int calls = 0;
    stroke.setChangedCallback([&](BaseModel* model, ModelChangeEvent) {
        // Runs outside the lock: the stroke can be read here.
        static_cast<Stroke*>(model)->lock();
        static_cast<Stroke*>(model)->unlock();
        ++calls;
    });
    // Points of this type bypass the distance filter: two identical ones are both stored, even
    // when the second is the end, where an equal stylus sample would be left out.
    stroke.addPoint(VLCore::Point(1, 1, 0.5f), false);
    stroke.addPoint(VLCore::Point(1, 1, 0.5f), true);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(stroke.getPointCount(), 2);
    EXPECT_TRUE(stroke.isFinished());
}

TEST(Stroke, PointTextReader) {
    // A number counts only once a separator follows it, and a point only once it has three such
    // numbers. In "1|2|0.5,3,4" the 3 is closed by a comma but the 4 is not, so one point results.
    const struct {
        const char* text;
        size_t count;
    } cases[] = {
        {"1,2,0.5|3,4,0.5|", 2},
        {"1,2,0.5|3,4,0.5", 1},  // the last pressure has no separator
        {"1,2,0.5,", 1},
        {"1|2|0.5,3,4", 1},  // separators mix freely; a dangling x, y is dropped
        {"", 0},
        {"12px,7.5abc,1|", 1},
    };
    for (const auto& c : cases) {
        Stroke stroke;
        stroke.parsePoints(c.text);
        EXPECT_EQ(stroke.getPointCount(), static_cast<int>(c.count)) << c.text;
    }
    Stroke stroke;
    stroke.parsePoints("12px,7.5abc,1|");
    EXPECT_EQ(pointsOf(stroke)[0], StylusPoint(12, 7.5f, 1));

    // Two separators in a row are an empty number and throw; they are not skipped. 1e50 is too
    // large for a float, which is a different exception type.
    EXPECT_THROW(Stroke().parsePoints("1,,2,3|"), std::invalid_argument);
    EXPECT_THROW(Stroke().parsePoints("x,1,1|"), std::invalid_argument);
    EXPECT_THROW(Stroke().parsePoints("1e50,1,1|"), std::out_of_range);
}

TEST(Stroke, ReadsItsJson) {
    Stroke stroke;
    // Put in beforehand to show that reading JSON adds to the points already held and does not
    // replace them.
    stroke.addPoint(StylusPoint(100, 100, 1), false);
    const VLCore::Matrix4 before = stroke.getTransform();
    ASSERT_TRUE(stroke.fromJson(VLCore::JsonData(strokeJson("1,2,0.5|3,4,0.5|"))));
    EXPECT_EQ(stroke.getId().str(), "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_EQ(stroke.getPointCount(), 3);  // appended after the point it held
    EXPECT_EQ(pointsOf(stroke)[1], StylusPoint(1, 2, 0.5f));
    EXPECT_TRUE(stroke.isFinished());
    EXPECT_EQ(stroke.getOrder(), 42u);
    EXPECT_EQ(stroke.getPageNumber(), 3);
    EXPECT_EQ(stroke.getPenStyle().getStrokeThickness(), 5.0f);
    EXPECT_EQ(stroke.getPenStyle().getGreen(), 1.0f);
    // Without "matrixData" in the object the transform stays what it was.
    EXPECT_EQ(stroke.getTransform(), before);
}

TEST(Stroke, MatrixDataNeedsSixNumbers) {
    json object = strokeJson("1,2,0.5|");
    // The numbers are the two columns of the flat matrix and then the translation: x = 2*1 + 0*1 +
    // 10 = 12 and y = 0*1 + 3*1 + 20 = 23. The depth scale at index 10 stays 1.
    object["matrixData"] = "2,0,0,3,10,20";
    Stroke stroke;
    ASSERT_TRUE(stroke.fromJson(VLCore::JsonData(object)));
    float x, y;
    stroke.getTransform().map(1, 1, x, y);
    EXPECT_EQ(x, 12.0f);
    EXPECT_EQ(y, 23.0f);
    EXPECT_EQ(stroke.getTransform()[10], 1.0f);

    object["matrixData"] = "2,0,0,3,10";
    Stroke fewer;
    // False does not mean untouched: with five numbers the matrix is refused, yet points, order
    // and pen style have been taken over.
    EXPECT_FALSE(fewer.fromJson(VLCore::JsonData(object)));
    EXPECT_EQ(fewer.getTransform(), VLCore::Matrix4());
    EXPECT_EQ(fewer.getPointCount(), 1);
    EXPECT_EQ(fewer.getOrder(), 42u);
    EXPECT_EQ(fewer.getPenStyle().getStrokeThickness(), 5.0f);
}

TEST(Stroke, OrderReadsAsUnsigned) {
    // Values are cut to whole numbers and then wrapped to 32 bits: -1 becomes 4294967295, and
    // 4294967297, which is 2^32 + 1, becomes 1.
    const struct {
        json value;
        uint32_t expected;
    } cases[] = {{true, 1u}, {-1, 4294967295u}, {12.9, 12u}, {4294967297.0, 1u}, {1e300, 0u}};
    for (const auto& c : cases) {
        json object = strokeJson("");
        object["order"] = c.value;
        Stroke stroke;
        stroke.fromJson(VLCore::JsonData(object));
        EXPECT_EQ(stroke.getOrder(), c.expected) << c.value.dump();
    }
    EXPECT_EQ(orderStampAt(0), kOrderStampOffset);
    // 4294967295 is one less than 2^32, so adding it in 32-bit arithmetic is the same as
    // subtracting 1.
    EXPECT_EQ(orderStampAt(4294967295LL), kOrderStampOffset - 1u);
}

TEST(Stroke, MalformedJsonRaisesNamedErrors) {
    // A discarded value means "remove this key". Null can't serve as that signal because null is
    // itself one of the tested values.
    const auto withMember = [](const char* key, json value) {
        json object = strokeJson("1,2,3|");
        if (value.is_discarded())
            object.erase(key);
        else
            object[key] = std::move(value);
        return object;
    };
    const json discarded = json(json::value_t::discarded);
    // The ids follow from the access that fails: 302 is a conversion from the wrong type, 304 a
    // checked lookup on something that is not an object, here the null of a missing pen style, and
    // 305 a key lookup on an array.
    const struct {
        json document;
        int typeError;  // 0: not a JSON type error
    } cases[] = {
        {withMember("strokeId", discarded), 302},   {withMember("strokeId", 5), 302},
        {withMember("pt", nullptr), 302},           {withMember("order", "12"), 302},
        {withMember("pageNo", json::array()), 302}, {withMember("penStyle", discarded), 304},
        {withMember("matrixData", 5), 302},         {json::array(), 305},
    };
    for (const auto& c : cases) {
        Stroke stroke;
        try {
            stroke.fromJson(VLCore::JsonData(c.document));
            ADD_FAILURE() << c.document.dump();
        } catch (const json::exception& e) {
            EXPECT_EQ(e.id, c.typeError) << c.document.dump();
        }
    }
    Stroke stroke;
    EXPECT_THROW(stroke.fromJson(VLCore::JsonData(withMember("penStyle", json::object()))),
                 json::out_of_range);
    // Six parts with one that is not a number throw, unlike too few parts, which only return
    // false.
    EXPECT_THROW(stroke.fromJson(VLCore::JsonData(withMember("matrixData", "1,2,x,4,5,6"))),
                 std::invalid_argument);
}

// A drawing thread appends while the render thread reads under the stroke's lock.
TEST(StrokeConcurrency, WriterAndReaderShareTheStroke) {
    Stroke stroke;
    constexpr int kSamples = 2000;
    // Atomic because the callback runs on the writer's thread while the counter belongs to the
    // test's thread.
    std::atomic<int> notified{0};
    stroke.setChangedCallback([&](BaseModel* model, ModelChangeEvent) {
        notified += static_cast<Stroke*>(model)->getPointCount() > 0 ? 1 : 0;
    });
    std::thread writer([&] {
        // Neighbouring samples lie 3 apart, over the limit of 2, so the filter drops none and the
        // final count must equal kSamples. The last index, 1999, is odd, so the stylus branch is
        // the one that finishes the stroke.
        for (int i = 0; i < kSamples; ++i) {
            if (i % 2)
                stroke.addPoint(StylusPoint(static_cast<float>(i) * 3, 0, 0.5f), i == kSamples - 1);
            else
                stroke.addPoint(VLCore::Point(static_cast<float>(i) * 3, 0, 0.5f), false);
        }
    });
    size_t seen = 0;
    float lastX = -1;
    while (!stroke.isFinished()) {
        stroke.lock();
        // The list may only be used until unlock, since the writer can append again from then on.
        // Size and last x may grow between rounds but never shrink.
        const std::vector<StylusPoint>& points = stroke.getPoints();
        EXPECT_GE(points.size(), seen);
        seen = points.size();
        if (!points.empty()) {
            EXPECT_GE(points.back().x(), lastX);
            lastX = points.back().x();
        }
        stroke.unlock();
    }
    // Joining first makes sure the writer's last callback has returned before the totals are
    // compared.
    writer.join();
    EXPECT_EQ(stroke.getPointCount(), kSamples);
    EXPECT_EQ(notified.load(), kSamples);
}

TEST(StrokeConcurrency, CallbackReplacedWhileSamplesArrive) {
    Stroke stroke;
    constexpr int kSamples = 2000;
    std::atomic<int> calls{0};
    std::thread writer([&] {
        for (int i = 0; i < kSamples; ++i)
            stroke.addPoint(StylusPoint(static_cast<float>(i) * 3, 0, 0.5f), i == kSamples - 1);
    });
    // A view binding and dropping its element swaps the callback under the writer's feet.
    while (!stroke.isFinished()) {
        stroke.setChangedCallback([&](BaseModel*, ModelChangeEvent) { ++calls; });
        stroke.setChangedCallback(nullptr);
    }
    writer.join();
    // Only an upper bound can be checked: samples that arrive while no callback is set are not
    // counted, and how many do depends on thread timing.
    EXPECT_LE(calls.load(), kSamples);
}
