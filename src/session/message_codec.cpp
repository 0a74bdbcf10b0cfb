#include "session/message_codec.h"

#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace mardusk::whiteboard::service {
namespace io = boost::iostreams;
namespace {

constexpr size_t kLengthPrefixSize = 4;
constexpr std::streamsize kBufferSize = 4096;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const std::string& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = uint32_t(uint8_t(bytes[i])) << 16 |
                               uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(group >> shift) & 0x3f];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        text += kAlphabet[(group >> 18) & 0x3f];
        text += kAlphabet[(group >> 12) & 0x3f];
        text += rest == 2 ? kAlphabet[(group >> 6) & 0x3f] : '=';
        text += '=';
    }
    return text;
}

// Stops at '=' or any character outside the alphabet; a trailing partial group gives its
// complete bytes. Written in place: appending called into the library for every byte.
std::string base64Decode(const std::string& text) {
    static const auto kValues = [] {
        std::array<int8_t, 256> values{};
        values.fill(-1);
        for (int i = 0; i < 64; ++i) values[uint8_t(kAlphabet[i])] = int8_t(i);
        return values;
    }();
    std::string bytes(text.size() / 4 * 3 + 2, '\0');
    size_t size = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    for (const char c : text) {
        const int value = kValues[uint8_t(c)];
        if (value < 0) break;
        bits = (bits << 6) | uint32_t(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes[size++] = char((bits >> bitCount) & 0xff);
        }
    }
    bytes.resize(size);
    return bytes;
}

// Room for the payload as its prefix gives it, within what the packed bytes can inflate to:
// one allocation for an honest message, none of a crafted prefix's size for a lying one.
size_t expectedPayloadSize(const std::string& bytes) {
    // Deflate compresses at most about 1032 to 1.
    constexpr size_t kMaxInflateRatio = 1032;
    const size_t declared = size_t(uint8_t(bytes[0])) | size_t(uint8_t(bytes[1])) << 8 |
                            size_t(uint8_t(bytes[2])) << 16 | size_t(uint8_t(bytes[3])) << 24;
    return std::min({declared, kMaxMessageSize, bytes.size() * kMaxInflateRatio});
}

// The packed bytes after the length prefix, as the source the decompressor reads.
struct byte_source {
    using char_type = char;
    using category = io::source_tag;

    std::streamsize read(char* out, std::streamsize wanted) {
        if (size == 0) return -1;
        const size_t count = std::min(size, size_t(wanted));
        std::memcpy(out, data, count);
        data += count;
        size -= count;
        return std::streamsize(count);
    }

    const char* data;
    size_t size;
};

}  // namespace

std::string compress_message(const std::string& text) {
    const uint32_t length = uint32_t(text.size());
    std::string packed{char(length & 0xff), char((length >> 8) & 0xff), char((length >> 16) & 0xff),
                       char((length >> 24) & 0xff)};
    {
        // The compressor's state (about 256 KiB) is kept per thread and reset by each close:
        // allocating it anew for every message made the allocator hand the memory back to the
        // system and fault it in again each time, which cost ten times the compression itself.
        thread_local io::gzip_compressor compressor(io::gzip_params(io::gzip::default_compression),
                                                    kBufferSize);
        io::filtering_ostream out;
        out.push(compressor, kBufferSize);
        out.push(io::back_inserter(packed), kBufferSize);
        out.write(text.data(), std::streamsize(text.size()));
        io::close(out);
    }
    return base64Encode(packed);
}

void decompress_message(const std::string& packed, std::string& text) {
    text.clear();
    const std::string bytes = base64Decode(packed);
    if (bytes.size() < kLengthPrefixSize)
        throw message_codec_error("message payload shorter than its length prefix");

    // Kept per thread like the compressor: zlib's window was allocated and faulted in anew for
    // every message. Each message reads through a copy, which shares that zlib state but starts
    // with a fresh header, footer and put-back; closing the copy resets the shared state, after a
    // corrupt payload as well. The filter is driven directly: a stream around it allocated its
    // chain and buffers for every message.
    thread_local const io::gzip_decompressor kDecompressor(io::zlib::default_window_bits,
                                                           kBufferSize);
    io::gzip_decompressor decompressor = kDecompressor;
    byte_source source{bytes.data() + kLengthPrefixSize, bytes.size() - kLengthPrefixSize};
    struct closer {
        io::gzip_decompressor& decompressor;
        byte_source& source;
        ~closer() { decompressor.close(source, std::ios_base::in); }
    } closeAtEnd{decompressor, source};

    // Inflated a chunk at a time onto the text's kept memory: sizing the text up front and
    // trimming it after zeroed several times the payload on every message.
    text.reserve(expectedPayloadSize(bytes));
    try {
        char chunk[kBufferSize];
        std::streamsize count;
        while ((count = decompressor.read(source, chunk, kBufferSize)) > 0) {
            if (text.size() + size_t(count) > kMaxMessageSize)
                throw message_codec_error("message payload larger than the session limit");
            text.append(chunk, size_t(count));
        }
    } catch (const io::gzip_error& error) {
        text.clear();
        throw message_codec_error(std::string("corrupt message payload: ") + error.what());
    } catch (const std::ios_base::failure& error) {
        text.clear();
        throw message_codec_error(std::string("unreadable message payload: ") + error.what());
    } catch (...) {
        text.clear();
        throw;
    }
}

std::string decompress_message(const std::string& packed) {
    std::string text;
    decompress_message(packed, text);
    return text;
}

}  // namespace mardusk::whiteboard::service
