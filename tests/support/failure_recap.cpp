#include "support/failure_recap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace VLTest {
namespace {

class FailureRecap : public testing::EmptyTestEventListener {
    // A message longer than this (a log's tail attached to it) keeps only its start.
    static constexpr size_t kMessageLength = 600;

    void OnTestStart(const testing::TestInfo& test) override {
        m_test = std::string(test.test_suite_name()) + "." + test.name();
    }

    // Runs under the unit test's lock: asking it for the current test would never return.
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed()) return;
        std::string line = m_test + " at " + (result.file_name() ? result.file_name() : "?") + ":" +
                           std::to_string(result.line_number()) + ": ";
        const std::string message = result.message();
        line += message.substr(0, kMessageLength);
        if (message.size() > kMessageLength) line += " [...]";
        m_failures.push_back(line);
    }

    void OnTestProgramEnd(const testing::UnitTest&) override {
        if (m_failures.empty()) return;
        std::printf("[ recap    ] the failed checks once more:\n");
        for (const std::string& failure : m_failures)
            std::printf("[ recap    ] %s\n", failure.c_str());
        std::fflush(stdout);
    }

    std::string m_test;
    std::vector<std::string> m_failures;
};

}  // namespace

void recapFailuresAtTheEnd() {
    testing::UnitTest::GetInstance()->listeners().Append(new FailureRecap);
}

}  // namespace VLTest
