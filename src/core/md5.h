#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace VLCore {

// RFC 1321 message digest; one object serves one digest: made with its input, then asked for
// hexdigest (32 lower-case hex digits).
class MD5 {
public:
    MD5();
    explicit MD5(const std::string& text);
    // Reads the stream to its end and closes it; a failed stream gives the digest of no bytes.
    explicit MD5(std::ifstream& stream);

    void update(const unsigned char* bytes, size_t count);
    void update(const char* bytes, size_t count);
    void update(const std::string& text) { update(text.data(), text.size()); }

    std::string hexdigest();

private:
    static constexpr size_t kBlockSize = 64;

    void transform(const uint8_t block[kBlockSize]);
    void finalize();

    uint32_t m_state[4];
    uint64_t m_bitCount = 0;
    uint8_t m_buffer[kBlockSize] = {};
    uint8_t m_digest[16] = {};
    bool m_finalized = false;
};

// Digests through OpenSSL. A file that cannot be read gives the digest of zero bytes.
std::string fileMd5(const std::string& path);
std::string textMd5(const std::string& text);

}  // namespace VLCore
