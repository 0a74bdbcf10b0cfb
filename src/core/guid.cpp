#include "core/guid.h"

#include "core/number_text.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace VLCore {
namespace {

std::string hexDigits(const std::array<uint8_t, 16>& bytes, bool dashed) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (dashed && (i == 4 || i == 6 || i == 8 || i == 10)) text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0f];
    }
    return text;
}

void fillRandom(uint8_t* bytes, size_t count) {
    size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random source for a new identifier");
        }
        filled += static_cast<size_t>(got);
    }
}

}  // namespace

Guid::Guid(const std::string& text) {
    // Each character's digit value as hexDigitValue gives it (kForeign for none), or kDash.
    constexpr int8_t kForeign = -1, kDash = -2;
    static const auto kValues = [] {
        std::array<int8_t, 256> values;
        for (size_t c = 0; c < values.size(); ++c) values[c] = int8_t(hexDigitValue(char(c)));
        values['-'] = kDash;
        return values;
    }();
    // The printed form, 8-4-4-4-12 digits, read by pairs at their places: a dash or any other
    // character in a digit's place leaves fewer than 32 digits, the null identifier either way.
    constexpr size_t kPrintedSize = 36;
    if (text.size() == kPrintedSize && text[8] == '-' && text[13] == '-' && text[18] == '-' &&
        text[23] == '-') {
        static constexpr size_t kPairAt[16] = {0,  2,  4,  6,  9,  11, 14, 16,
                                               19, 21, 24, 26, 28, 30, 32, 34};
        int foreign = 0;
        for (size_t i = 0; i < m_bytes.size(); ++i) {
            const int high = kValues[uint8_t(text[kPairAt[i]])];
            const int low = kValues[uint8_t(text[kPairAt[i] + 1])];
            foreign |= high | low;
            m_bytes[i] = uint8_t(unsigned(high) << 4 | unsigned(low));
        }
        if (foreign < 0) m_bytes.fill(0);
        return;
    }
    size_t digits = 0;
    unsigned high = 0;
    for (const char c : text) {
        const int value = kValues[uint8_t(c)];
        if (value == kDash) continue;
        if (value == kForeign || digits == 32) {
            m_bytes.fill(0);
            return;
        }
        if (digits % 2 == 0)
            high = unsigned(value) << 4;
        else
            m_bytes[digits / 2] = uint8_t(high | unsigned(value));
        ++digits;
    }
    if (digits != 32) m_bytes.fill(0);
}

Guid& Guid::operator=(const Guid& other) {
    Guid copy(other);
    swap(copy);
    return *this;
}

Guid Guid::fromBytes(const std::array<uint8_t, 16>& bytes) {
    Guid guid;
    guid.m_bytes = bytes;
    return guid;
}

std::string Guid::str() const {
    return hexDigits(m_bytes, true);
}

std::string Guid::hexString() const {
    return hexDigits(m_bytes, false);
}

bool Guid::isValid() const {
    for (uint8_t byte : m_bytes)
        if (byte != 0) return true;
    return false;
}

bool Guid::operator<(const Guid& other) const {
    return std::memcmp(m_bytes.data(), other.m_bytes.data(), m_bytes.size()) < 0;
}

Guid newGuid() {
    // The OS's random bytes, fetched for several identifiers at a time: a system call for each
    // one was a noticeable part of drawing a received stroke, whose model takes a fresh id.
    constexpr size_t kIdSize = 16;
    constexpr size_t kIdsPerFetch = 256;  // fillRandom completes a fetch a signal cut short
    thread_local std::array<uint8_t, kIdSize * kIdsPerFetch> pool;
    thread_local size_t used = pool.size();
    if (used == pool.size()) {
        fillRandom(pool.data(), pool.size());
        used = 0;
    }
    std::array<uint8_t, kIdSize> bytes;
    std::memcpy(bytes.data(), pool.data() + used, kIdSize);
    used += kIdSize;
    // Random (version 4) identifier of the RFC 4122 variant, like the platform generator's.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
    return Guid::fromBytes(bytes);
}

std::ostream& operator<<(std::ostream& stream, const Guid& guid) {
    return stream << guid.str();
}

}  // namespace VLCore
