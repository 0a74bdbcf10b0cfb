#include "core/md5.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace VLCore {
namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

uint32_t rotateLeft(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

std::string hexText(const unsigned char* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0f];
    }
    return text;
}

// Feeds a stream to OpenSSL's MD5 in blocks and prints the digest.
template <typename Feed>
std::string opensslMd5(Feed feed) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return {};
    feed([&](const char* bytes, size_t count) { EVP_DigestUpdate(context.get(), bytes, count); });
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
    return hexText(digest, length);
}

}  // namespace

MD5::MD5() : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

MD5::MD5(const std::string& text) : MD5() {
    update(text);
}

MD5::MD5(std::ifstream& stream) : MD5() {
    char block[1024];
    while (stream) {
        stream.read(block, sizeof(block));
        update(block, static_cast<size_t>(stream.gcount()));
    }
    stream.close();
}

void MD5::update(const char* bytes, size_t count) {
    update(reinterpret_cast<const unsigned char*>(bytes), count);
}

void MD5::update(const unsigned char* bytes, size_t count) {
    size_t used = static_cast<size_t>((m_bitCount / 8) % kBlockSize);
    m_bitCount += static_cast<uint64_t>(count) * 8;
    size_t offset = 0;
    if (used > 0) {
        const size_t take = std::min(count, kBlockSize - used);
        std::memcpy(m_buffer + used, bytes, take);
        offset = take;
        if (used + take < kBlockSize) return;
        transform(m_buffer);
    }
    for (; offset + kBlockSize <= count; offset += kBlockSize) transform(bytes + offset);
    std::memcpy(m_buffer, bytes + offset, count - offset);
}

void MD5::transform(const uint8_t block[kBlockSize]) {
    uint32_t words[16];
    for (int i = 0; i < 16; ++i) {
        words[i] = static_cast<uint32_t>(block[4 * i]) |
                   (static_cast<uint32_t>(block[4 * i + 1]) << 8) |
                   (static_cast<uint32_t>(block[4 * i + 2]) << 16) |
                   (static_cast<uint32_t>(block[4 * i + 3]) << 24);
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t rotated = rotateLeft(a + f + kSine[i] + words[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::finalize() {
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(m_bitCount >> (8 * i));
    const size_t used = static_cast<size_t>((m_bitCount / 8) % kBlockSize);
    const size_t padding = used < 56 ? 56 - used : 120 - used;
    static const uint8_t kPadding[kBlockSize] = {0x80};
    update(kPadding, padding);
    update(length, sizeof(length));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_digest[4 * i + j] = static_cast<uint8_t>(m_state[i] >> (8 * j));
    m_finalized = true;
}

std::string MD5::hexdigest() {
    if (!m_finalized) finalize();
    return hexText(m_digest, sizeof(m_digest));
}

std::string fileMd5(const std::string& path) {
    return opensslMd5([&](auto&& add) {
        std::ifstream file(path, std::ios::binary);
        char block[8192];
        while (file) {
            file.read(block, sizeof(block));
            if (file.gcount() > 0) add(block, static_cast<size_t>(file.gcount()));
        }
    });
}

std::string textMd5(const std::string& text) {
    return opensslMd5([&](auto&& add) { add(text.data(), text.size()); });
}

}  // namespace VLCore
