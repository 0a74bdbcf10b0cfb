#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace VLTest {

// The bytes of a PDF whose objects, numbered from 1 in order, are `objects`; object 1 is the
// document's catalog. The cross-reference table points at each object where it stands.
std::string pdfDocument(const std::vector<std::string>& objects);

// A whole one-page PDF (an empty A4 page) written at test time; `padding` bytes of an object no
// page uses make it as large as a test needs while it stays a document every reader opens.
void writePdf(const std::string& path, size_t padding = 0);

}  // namespace VLTest
