#pragma once

#include "support/qt_message_recorder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace VLTest {

// An initialised engine with the shipped remote chain, logging at the shipped level (warnings)
// to the console, whose lines the fixture records.
class RemoteChainFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Later tests of the same process start their engines without a remote chain.
    void TearDown() override;

    // How many recorded console lines contain the fragment.
    size_t countLogged(const std::string& fragment) const;

    TempDir m_dir;
    QtMessageRecorder m_messages;
};

}  // namespace VLTest
