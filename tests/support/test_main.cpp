#include "support/failure_recap.h"
#include "support/fresh_erasures.h"
#include "support/tests_finished.h"

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    // Like the Qt application at start-up: take the user's locale, so that tests run under a
    // decimal-comma locale catch any number text that follows it.
    std::setlocale(LC_ALL, "");
    testing::InitGoogleTest(&argc, argv);
    VLTest::recapFailuresAtTheEnd();
    VLTest::freshErasuresPerTest();
    return VLTest::testsFinished(RUN_ALL_TESTS());
}
