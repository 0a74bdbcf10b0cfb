#pragma once

#include "support/qt_message_recorder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace VLTest {

// Initialises the engine's root service with a cache folder of its own and every logger
// writing to the console, whose lines the fixture records.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // True when a recorded console line contains the fragment.
    bool logged(const std::string& fragment) const;

    TempDir m_dir;
    QtMessageRecorder m_messages;
};

// Registers the log configuration (written to the folder) and the cache folder, then
// initialises the root service.
bool initEngine(const TempDir& dir, const std::string& logServiceJson);

// A whole participant's engine, as a helper process runs one: the checkout's input chains, logging
// to the console, initialised in the folder.
bool initParticipantEngine(const TempDir& dir);

}  // namespace VLTest
