#pragma once

#include <cstddef>
#include <string>

namespace VLTest {

// Board messages a hostile peer could send, of any size, for the tests and benchmarks that bound
// what one message may cost. Written as text directly: building a document of a million values
// would cost a sanitized test more than the code it measures.

// The text of a received sequenced action (or fragment) of the packet type (1 drawing, 2
// selection, 3 manipulation, 15 eraser) from the sender: a begin, then moves one millisecond
// apart, count samples in all.
std::string sequenceMessage(int packetType, const std::string& sender, size_t count,
                            bool fragment = false);
// The text of a received drawing from the sender whose "data" is an array of zeros, about size
// bytes in all.
std::string drawingOfZeros(const std::string& sender, size_t size);
// The session frame of a board message (type 3, subType 3) carrying the text packed.
std::string boardFrame(const std::string& text);

}  // namespace VLTest
