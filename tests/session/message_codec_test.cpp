/*
 * Pins down the packed form of a session message: a four-byte little-endian length, then a gzip
 * stream, all as base64. Texts go through compress_message and back through decompress_message,
 * while Qt's own base64 code opens the packed bytes so that the tests can read or damage them.
 * Refusals are followed by a valid message, because the thread's inflater is kept from one call to
 * the next.
 */
#include "session/message_codec.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <random>

using mardusk::whiteboard::service::compress_message;
using mardusk::whiteboard::service::decompress_message;
using mardusk::whiteboard::service::kMaxMessageSize;
using mardusk::whiteboard::service::message_codec_error;

namespace {

// The packed bytes, decoded by an independent base64 reader.
std::string packedBytes(const std::string& packed) {
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(packed));
    return bytes.toStdString();
}

std::string base64(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

}  // namespace

TEST(MessageCodec, RoundTripsRandomBytesOfManySizes) {
    std::mt19937 random(20261213);
    // The small sizes cover the empty text and the edges of base64's three-byte groups, 4095 to
    // 4097 straddle a 4096-byte boundary, and 70000 no longer fits 16 bits.
    for (size_t size : {0u, 1u, 2u, 3u, 4u, 100u, 4095u, 4096u, 4097u, 70000u}) {
        std::string text(size, '\0');
        for (auto& c : text) c = static_cast<char>(random());
        const std::string packed = compress_message(text);
        EXPECT_EQ(packed.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(packed.size() % 4, 0u);
        // Qt's reader skips characters outside the alphabet, so a line break in the packed text
        // would be missing after encoding again and the two would differ.
        EXPECT_EQ(base64(packedBytes(packed)), packed) << "standard base64, no line breaks";
        EXPECT_EQ(decompress_message(packed), text) << size;
        EXPECT_EQ(compress_message(text), packed) << "nothing carries over between messages";
    }
}

TEST(MessageCodec, PacksByteLengthLittleEndianThenAPlainGzipStream) {
    // The prefix counts bytes, not characters: three characters of three bytes each give 9, and
    // 0x10203 bytes give 03 02 01 00. The prefixes hold zeros, so their strings need an explicit
    // length.
    const struct {
        std::string text;
        std::string prefix;
    } cases[] = {
        {"", std::string("\0\0\0\0", 4)},
        {"\xE7\x99\xBD\xE6\x9D\xBF\xE7\xAC\x94", std::string("\x09\0\0\0", 4)},  // three characters
        {std::string(0x10203, 'x'), std::string("\x03\x02\x01\0", 4)},
    };
    for (const auto& c : cases) {
        const std::string bytes = packedBytes(compress_message(c.text));
        // Four bytes of prefix, then gzip's ten-byte header and eight-byte trailer; even an empty
        // text adds some deflate data between those.
        ASSERT_GT(bytes.size(), 4u + 18u);
        EXPECT_EQ(bytes.substr(0, 4), c.prefix);
        // Magic, deflate, no name or comment, modification time 0.
        EXPECT_EQ(bytes.substr(4, 8), std::string("\x1f\x8b\x08\0\0\0\0\0", 8));
    }
    EXPECT_EQ(decompress_message(compress_message("")), "");
}

TEST(MessageCodec, IgnoresThePrefixAndStopsDecodingAtTheFirstForeignCharacter) {
    const std::string packed = compress_message("{\"a\":1}");
    std::string wrongPrefix = packedBytes(packed);
    // The text is 7 bytes long, and the changed low byte makes the prefix claim 127.
    wrongPrefix[0] = '\x7f';
    EXPECT_EQ(decompress_message(base64(wrongPrefix)), "{\"a\":1}");

    // AAAA is valid base64, so a decoder that skipped the newline would append three zero bytes to
    // the stream.
    EXPECT_EQ(decompress_message(packed + "\nAAAA"), "{\"a\":1}");
    EXPECT_EQ(decompress_message(packed + " garbage"), "{\"a\":1}");
    // Without its padding the last group still gives its complete bytes.
    std::string unpadded = packed;
    while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();
    EXPECT_EQ(decompress_message(unpadded), "{\"a\":1}");
}

// The length prefix only sizes the first buffer: any value, true or not, gives the same text,
// and a receiver's kept text holds nothing of the message before.
TEST(MessageCodec, AnyPrefixGivesTheSameTextIntoAKeptBuffer) {
    const std::string text(70000, 'z');
    const std::string bytes = packedBytes(compress_message(text));
    // Longer than the text, so any old content left behind would show as trailing # characters.
    std::string kept(200000, '#');
    for (const std::string& prefix :
         {std::string("\0\0\0\0", 4), std::string("\1\0\0\0", 4), std::string("\x70\x11\x01\0", 4),
          std::string("\xff\xff\xff\xff"), std::string("\0\0\0\x10", 4)}) {
        decompress_message(base64(prefix + bytes.substr(4)), kept);
        EXPECT_EQ(kept, text);
        decompress_message(compress_message("{}"), kept);
        EXPECT_EQ(kept, "{}");
    }
    // Thirty bytes hold the prefix and only the first 26 of the stream, so inflating begins and
    // then runs out of input.
    EXPECT_THROW(decompress_message(base64(bytes.substr(0, 30)), kept), message_codec_error);
    EXPECT_EQ(kept, "") << "nothing half-inflated is left after a refusal";
}

TEST(MessageCodec, RefusesShortCorruptAndTruncatedPayloads) {
    const std::string bytes = packedBytes(compress_message(std::string(1000, 'q') + "end"));
    std::string corrupt = bytes;
    // Offset 12 of the stream lies past gzip's ten-byte header, so the damage hits the deflate
    // data.
    corrupt[4 + 12] ^= 0x55;
    std::string badHeader = bytes;
    badHeader[4] = 'x';
    // The first three decode to at most the four prefix bytes, leaving no stream. Cutting four
    // bytes off the end removes the length field of gzip's trailer but keeps its checksum, and the
    // last case stops at its first character.
    const std::string cases[] = {
        "",
        base64("abc"),
        base64(std::string("\0\0\0\0", 4)),
        base64(bytes.substr(0, bytes.size() - 4)),  // footer cut off
        base64(bytes.substr(0, 20)),
        base64(corrupt),
        base64(badHeader),
        "!!!!",
    };
    // The thread's inflater starts clean after each refusal.
    const std::string valid = compress_message("{\"after\":1}");
    for (const auto& packed : cases) {
        EXPECT_THROW(decompress_message(packed), message_codec_error) << packed;
        EXPECT_EQ(decompress_message(valid), "{\"after\":1}") << packed;
    }
}

TEST(MessageCodec, StopsInflatingAtTheSessionMessageLimit) {
    // The limit is inclusive: exactly kMaxMessageSize bytes pass, and one more is refused.
    const std::string atLimit(kMaxMessageSize, 'a');
    EXPECT_EQ(decompress_message(compress_message(atLimit)).size(), kMaxMessageSize);

    const std::string packed = compress_message(atLimit + "a");
    EXPECT_LT(packed.size(), 64u * 1024u) << "a small payload";
    EXPECT_THROW(decompress_message(packed), message_codec_error);
    EXPECT_EQ(decompress_message(compress_message("x")), "x") << "stopped midway, then clean";
}
