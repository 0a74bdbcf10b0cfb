/*
 * Adds three one-byte frames a second apart to written_frames and takes them at the moment of the
 * last one, once for each row of window, byte bound and unwritten list. A second take at that same
 * moment must return nothing.
 */
#include "session/written_frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using mardusk::whiteboard::service::written_frames;
using namespace std::chrono_literals;

// Kept within the window and the byte bound, oldest first; those never written are left out,
// and a take forgets everything.
TEST(WrittenFrames, KeepsTheLatestWithinItsWindowAndBytes) {
    const written_frames::clock::time_point start;
    const struct {
        const char* what;
        std::chrono::milliseconds window;
        size_t bytes;
        std::vector<std::string> unwritten;
        std::vector<std::string> taken;
    } rows[] = {
        {"all", 10s, 100, {}, {"a", "b", "c"}},
        {"the unwritten left out", 10s, 100, {"c", "x"}, {"a", "b"}},
        {"older than the window", 1500ms, 100, {}, {"b", "c"}},
        {"past the bytes", 10s, 2, {}, {"b", "c"}},
    };
    for (const auto& row : rows) {
        written_frames frames(row.window, row.bytes);
        // At the take the frames are 2 s, 1 s and 0 s old, so the 1500 ms window drops only "a".
        frames.add("a", start);
        frames.add("b", start + 1s);
        frames.add("c", start + 2s);
        EXPECT_EQ(frames.take(row.unwritten, start + 2s), row.taken) << row.what;
        EXPECT_TRUE(frames.take({}, start + 2s).empty()) << row.what;
    }
}

}  // namespace
