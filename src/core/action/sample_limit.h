#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>

namespace VLCore {

class Guid;
class JsonData;

// No gesture on a board comes near this many samples (well over a minute of ink at 100 samples a
// second); a received action or fragment with more is refused before its samples are built, and
// an action stops taking fragments at that many.
constexpr size_t kMaxSequenceSamples = 10000;

// The "data" member of a received sequenced action or fragment: out_of_range 403 when missing,
// std::length_error naming the sender when it holds more than kMaxSequenceSamples.
const nlohmann::json& receivedSamples(const JsonData& message, const Guid& sender);
// std::length_error naming the sender when a sequence would grow past kMaxSequenceSamples.
void checkSampleCount(size_t count, const Guid& sender);
// The same test on a received message's text, read as it goes without building the document:
// a message of too many samples is refused before it costs an object per sample. Text that is
// not JSON passes, for the reader that parses it to report.
void checkReceivedSamples(const char* text);

}  // namespace VLCore
