#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace VLCore {

// The 16-byte identifier of everything the board names. Its text form travels in every document
// and message, so parsing and printing are part of the wire format.
class Guid {
public:
    Guid() = default;
    Guid(const Guid& other) = default;
    // Anything but exactly 32 hex digits (dashes allowed anywhere) gives the null identifier.
    explicit Guid(const std::string& text);

    Guid& operator=(const Guid& other);

    static Guid nullGuid() { return Guid(); }
    static Guid fromBytes(const std::array<uint8_t, 16>& bytes);

    std::string str() const;
    operator std::string() const { return str(); }
    std::string hexString() const;

    bool isValid() const;
    const uint8_t* bytes() const { return m_bytes.data(); }
    void swap(Guid& other) noexcept { m_bytes.swap(other.m_bytes); }

    bool operator==(const Guid& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const Guid& other) const { return m_bytes != other.m_bytes; }
    // Unsigned bytes, byte 0 first: the order every map keyed by an identifier relies on.
    bool operator<(const Guid& other) const;

private:
    std::array<uint8_t, 16> m_bytes{};
};

Guid newGuid();

std::ostream& operator<<(std::ostream& stream, const Guid& guid);

}  // namespace VLCore
