/*
 * Builds small PDF files in memory and saves them to disk. One function wraps object bodies in
 * header, cross-reference table and trailer; the other passes it a catalog, page tree, page and
 * padding stream.
 */
#include "support/pdf_writer.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace VLTest {

std::string pdfDocument(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // The size is one more than the object count because entry 0, the head of the free list, is
    // counted too.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        char entry[24];
        // A table entry must be exactly 20 bytes, hence the ten digits and the space before the
        // newline. The first object follows the 9-byte header, giving 0000000009.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

void writePdf(const std::string& path, size_t padding) {
    const std::string pdf = pdfDocument({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Length " + std::to_string(padding) + " >>\nstream\n" + std::string(padding, ' ') +
            "\nendstream",
    });
    std::ofstream file(path, std::ios::binary);
    if (!file.write(pdf.data(), static_cast<std::streamsize>(pdf.size())))
        throw std::runtime_error("cannot write " + path);
}

}  // namespace VLTest
