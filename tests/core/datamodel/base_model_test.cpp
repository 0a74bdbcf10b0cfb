/*
 * Checks the defaults every model starts with and the behaviour a derived model inherits unless it
 * overrides it. A minimal subclass shows the base alone; strokes show an override of locking and a
 * change that fires the callback.
 */
#include "core/datamodel/base_model.h"
#include "core/datamodel/stroke.h"
#include "core/json_data.h"

#include <gtest/gtest.h>

using namespace VLCore::DataModel;

namespace {

// Overrides just the type, so whatever else the tests see comes from BaseModel.
class PlainModel : public BaseModel {
public:
    int getModelType() const override { return kModelRectangle; }
};

}  // namespace

TEST(BaseModel, StartsWithAFreshIdentityAndNothingElse) {
    PlainModel first, second;
    EXPECT_TRUE(first.getId().isValid());
    EXPECT_NE(first.getId(), second.getId());
    EXPECT_EQ(first.getTransform(), VLCore::Matrix4());
    EXPECT_EQ(first.getBounds(), VLCore::Rect());
    EXPECT_FALSE(first.getParentId().isValid());
    EXPECT_FALSE(first.isLocked());
    EXPECT_TRUE(first.getTypeTags().empty());
    EXPECT_EQ(first.getMarkableLayer(), nullptr);
    EXPECT_EQ(first.findChild(second.getId()), nullptr);
    EXPECT_EQ(first.getPageNumber(), 0);
}

TEST(BaseModel, JsonOfTheBaseReadsAndWritesNothing) {
    PlainModel model;
    const VLCore::Guid id = model.getId();
    // Holds an id different from the model's. The base reports success but leaves its own id
    // alone.
    VLCore::JsonData in(nlohmann::json{{"_id", "00000000-0000-0000-0000-000000000001"}});
    EXPECT_TRUE(model.fromJson(in));
    EXPECT_EQ(model.getId(), id);
    VLCore::JsonData out(nlohmann::json::object());
    EXPECT_TRUE(model.toJson(out));
    EXPECT_EQ(out.toString(), "{}");
}

TEST(BaseModel, LockIsAFlagExceptOnStrokes) {
    PlainModel model;
    model.lock();
    EXPECT_TRUE(model.isLocked());
    model.unlock();
    EXPECT_FALSE(model.isLocked());

    Stroke stroke;
    // Locking a stroke has no effect, and the unlock below must be harmless on a stroke that was
    // never locked.
    stroke.lock();
    EXPECT_FALSE(stroke.isLocked());
    stroke.unlock();
}

TEST(BaseModel, CallbackIsReplacedAndNotFiredByPlainChanges) {
    Stroke stroke;
    int first = 0, second = 0;
    stroke.setChangedCallback([&](BaseModel*, ModelChangeEvent) { ++first; });
    stroke.setChangedCallback([&](BaseModel*, ModelChangeEvent) { ++second; });
    // Changing id, bounds or transform stays silent; adding a point is what fires the callback,
    // and then just the one set last.
    stroke.setId(VLCore::newGuid());
    stroke.setBounds(VLCore::Rect(1, 2, 3, 4));
    stroke.setTransform(VLCore::Matrix4().translate(1, 1));
    EXPECT_EQ(second, 0);
    stroke.addPoint(StylusPoint(1, 1, 0.5f), false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Null removes the callback, and adding a point afterwards must still work.
    stroke.setChangedCallback(nullptr);
    stroke.addPoint(StylusPoint(9, 9, 0.5f), false);
    EXPECT_EQ(second, 1);
}
