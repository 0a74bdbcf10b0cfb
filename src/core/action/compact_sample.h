#pragma once

#include <cstdint>
#include <string_view>

namespace VLCore {

// A sample's text read without the JSON library: its point text (a view into the sample's
// text), time and type.
struct CompactSample {
    std::string_view data;
    int64_t occurTime = 0;
    int64_t type = 0;
};

// Every peer writes a sample as the JSON library's compact dump, keys in order, with a text
// "data": that one shape is read directly, a second JSON parse per sample being most of a received
// stroke's cost. False for any other text (spaces, escapes, other keys or number forms), which is
// left to the full parse, so that what is accepted and what fails stays the same.
bool readCompactSample(std::string_view text, CompactSample& sample);

}  // namespace VLCore
