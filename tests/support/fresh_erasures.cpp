/*
 * Registers a gtest listener that clears the shared record of erased strokes as each test starts,
 * before its fixture's SetUp() runs.
 */
#include "support/fresh_erasures.h"

#include "core/datamodel/erased_strokes.h"

#include <gtest/gtest.h>

namespace VLTest {
namespace {

class FreshErasures : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        VLCore::DataModel::ErasedStrokes::instance().clear();
    }
};

}  // namespace

void freshErasuresPerTest() {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshErasures);
}

}  // namespace VLTest
