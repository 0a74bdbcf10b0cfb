#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace mardusk::whiteboard::service {

// Payloads of the session's frames: base64 of the payload's byte length (4 bytes, little-endian)
// followed by one gzip stream of the payload. Both functions are pure and thread-safe.

// The largest payload decompress_message produces: a session message can't be larger, and the
// limit keeps a few crafted bytes from inflating into gigabytes.
constexpr size_t kMaxMessageSize = 16 * 1024 * 1024;

// A packed form that can't be decoded: too short, a corrupt or truncated gzip stream, or a
// payload past kMaxMessageSize.
class message_codec_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string compress_message(const std::string& text);

// Base64 decoding stops at the first '=' or character outside the alphabet; the length prefix is
// skipped, not checked. Throws message_codec_error.
std::string decompress_message(const std::string& packed);
// The same into text, whose memory a receiver keeps from message to message; empty after a
// throw.
void decompress_message(const std::string& packed, std::string& text);

}  // namespace mardusk::whiteboard::service
