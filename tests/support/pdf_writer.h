#pragma once

#include <cstddef>
#include <string>

namespace VLTest {

// A whole one-page PDF (an empty A4 page) written at test time; `padding` bytes of an object no
// page uses make it as large as a test needs while it stays a document every reader opens.
void writePdf(const std::string& path, size_t padding = 0);

}  // namespace VLTest
