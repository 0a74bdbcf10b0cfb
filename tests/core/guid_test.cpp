/*
 * Checks Guid as a value: parsed from text, printed, ordered as a map key, copied and swapped, and
 * made new by newGuid. Text that cannot be parsed gives the null id, not an exception, so the
 * parsing tests compare against kNull. The last test makes ids on several threads at once and
 * gathers them in one set only after every thread has ended.
 */
#include "core/guid.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

using VLCore::Guid;

namespace {

const char* const kNull = "00000000-0000-0000-0000-000000000000";

}  // namespace

// Dashes are skipped wherever they stand, even in runs or at the ends. Another foreign character,
// or a digit count other than 32, gives the null id, so a caller cannot tell malformed text from
// the text of the null id.
TEST(GuidParse, AcceptsExactly32HexDigitsWithDashesAnywhere) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"01234567-89ab-cdef-0123-456789abcdef", "01234567-89ab-cdef-0123-456789abcdef"},
        {"0123456789ABCDEF0123456789ABCDEF", "01234567-89ab-cdef-0123-456789abcdef"},
        {"-01-23456789abcdef0123456789abcdef-", "01234567-89ab-cdef-0123-456789abcdef"},
        {"0---1234567-89ab-cdef-0123-456789abcdef---", "01234567-89ab-cdef-0123-456789abcdef"},
        {"", kNull},
        {kNull, kNull},
        {"{01234567-89ab-cdef-0123-456789abcdef}", kNull},
        {"0123456789abcdef0123456789abcde", kNull},    // 31 digits
        {"0123456789abcdef0123456789abcdef0", kNull},  // 33 digits
        {"01234567 89ab-cdef-0123-456789abcdef", kNull},
        {"0123456789abcdef0123456789abcdeg", kNull},
        {"0123456789abcdef0123456789abcdef-x", kNull},
        {"0123456789abcdef0123456789abcde\xe9", kNull},  // a byte above ASCII
        // The printed form's shape with a foreign character or a dash in a digit's place.
        {"01234567-89AB-CDEF-0123-456789ABCDEF", "01234567-89ab-cdef-0123-456789abcdef"},
        {"01234567-89ab-cdef-0123-456789abcdeg", kNull},
        {"01234567-89ab-cdef-0123-45678-abcdef", kNull},
        {"01234567-89ab-cdef-0123-456789abcd\xe9"
         "f",
         kNull},
    };
    for (const auto& c : cases) EXPECT_EQ(Guid(c.text).str(), c.expected) << c.text;
}

TEST(GuidParse, FailureAfterDigitsLeavesAllBytesZero) {
    // The bad character comes last, when the digits before it have already been read: none of them
    // may remain in the bytes.
    const Guid guid("ffffffffffffffffffffffffffffffz");
    EXPECT_FALSE(guid.isValid());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(guid.bytes()[i], 0) << i;
    EXPECT_EQ(guid, Guid::nullGuid());
}

TEST(GuidText, PrintsLowerCase8444_12AndHexString) {
    const Guid guid("A0B1C2D3E4F5A6B7C8D9EAFB0C1D2E3F");
    EXPECT_EQ(guid.str(), "a0b1c2d3-e4f5-a6b7-c8d9-eafb0c1d2e3f");
    EXPECT_EQ(static_cast<std::string>(guid), guid.str());
    EXPECT_EQ(guid.hexString(), "a0b1c2d3e4f5a6b7c8d9eafb0c1d2e3f");
    std::ostringstream stream;
    stream << guid;
    EXPECT_EQ(stream.str(), guid.str());
    EXPECT_EQ(guid.bytes()[0], 0xa0);
    EXPECT_EQ(guid.bytes()[15], 0x3f);
}

TEST(GuidOrder, ComparesUnsignedBytesFirstByteFirst) {
    // The first bytes are 0x7f and 0x80. Compared as signed chars, 0x80 would be negative and sort
    // first, which would reverse the order.
    const Guid low("7fffffff-ffff-ffff-ffff-ffffffffffff");
    const Guid high("80000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    std::map<Guid, int> byId{{high, 2}, {low, 1}, {Guid(), 0}};
    std::vector<int> order;
    for (const auto& entry : byId) order.push_back(entry.second);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // A key rebuilt from its text must find the existing entry, so the value is replaced and the
    // size stays 3.
    byId[Guid(low.str())] = 5;
    EXPECT_EQ(byId.size(), 3u);
}

TEST(GuidNew, DistinctValidAndRoundTripThroughText) {
    std::set<Guid> seen;
    for (int i = 0; i < 100; ++i) {
        const Guid guid = VLCore::newGuid();
        EXPECT_TRUE(guid.isValid());
        EXPECT_EQ(Guid(guid.str()), guid);
        // Index 14 is the first digit of the third group, after 8 digits, a dash, 4 digits and a
        // dash.
        EXPECT_EQ(guid.str()[14], '4');  // random identifiers of version 4
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(GuidValue, CopyAssignAndSwap) {
    Guid a = VLCore::newGuid();
    Guid b;
    const Guid original = a;
    b = a;
    EXPECT_EQ(a, b);
    Guid c;
    // A default Guid is null, so after the swap a holds the null id and c the original one.
    c.swap(a);
    EXPECT_EQ(c, original);
    EXPECT_FALSE(a.isValid());
    EXPECT_NE(a, c);
}

// Ids come from a batch of random bytes per thread: no two threads, and no two batches, repeat
// one another.
TEST(GuidNew, DistinctAcrossThreadsAndBatches) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;
    std::vector<std::vector<Guid>> made(kThreads);
    std::vector<std::thread> threads;
    // Each thread appends only to its own inner vector, so no lock is needed. The outer vector has
    // its full size before the first thread starts; resizing it later would invalidate the
    // captured references.
    for (auto& ids : made)
        threads.emplace_back([&ids] {
            for (int i = 0; i < kPerThread; ++i) ids.push_back(VLCore::newGuid());
        });
    // All threads must end before their vectors are read below.
    for (auto& thread : threads) thread.join();
    std::set<Guid> seen;
    for (const auto& ids : made) {
        for (const Guid& guid : ids) {
            EXPECT_EQ(guid.str()[14], '4');
            // Index 19 opens the fourth group. Its two top bits are fixed to 10 by the variant,
            // which leaves 8, 9, a or b.
            EXPECT_NE(std::string("89ab").find(guid.str()[19]), std::string::npos);
            seen.insert(guid);
        }
    }
    // The set drops duplicates, so a single repeated id would leave it below 4000.
    EXPECT_EQ(seen.size(), size_t(kThreads * kPerThread));
}
