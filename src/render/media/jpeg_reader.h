#pragma once

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace VLRender::Media {

// One JPEG decode through libjpeg. Library errors leave the failing call through a jump buffer
// and surface as a false result; nothing that owns resources lives in the frames jumped over.
class JpegReader {
public:
    JpegReader();
    ~JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // The library's own buffers (a progressive picture keeps every coefficient until its last
    // scan: 2 bytes per sample) may not exceed this; a picture that would need more is refused.
    static constexpr long kMaxWorkingMemory = 256L * 1024 * 1024;

    // Opens the file and reads its header. Throws std::runtime_error: "Cannot open <path>",
    // "file can't be read", "file format not recognized", or the library's message.
    void open(const std::string& path);
    // The fewest bytes that can encode the declared picture: a single-scan Huffman file spends
    // at least two bits on every block (a DC code and an AC code). 0 where no bound is sound
    // (progressive, multi-scan or arithmetic-coded files).
    size_t leastDataBytes() const;
    // Starts the decode; a file of several scans is read whole here. False on a library error,
    // a premature end of the data included.
    bool start();
    // Decodes every scanline into rows[0..height); false on a library error or a truncated file.
    bool readImage(unsigned char** rows);

    // Decodes at 1/2, 1/4 or 1/8 of the stored size: the least reduction that brings the picture
    // within maxWidth x maxHeight, else 1/8. Before start; false on a library error.
    bool scaleToFit(int maxWidth, int maxHeight);

    // The picture as stored.
    long long storedWidth() const { return m_info.image_width; }
    long long storedHeight() const { return m_info.image_height; }
    // The picture as decoded.
    int width() const { return static_cast<int>(m_info.output_width); }
    int height() const { return static_cast<int>(m_info.output_height); }
    int components() const { return m_info.output_components; }
    // The library's warnings, one per line.
    const std::string& messages() const { return m_messages; }

private:
    struct ErrorManager {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
        JpegReader* reader;
    };

    static void errorExit(j_common_ptr info);
    static void outputMessage(j_common_ptr info);
    static void emitMessage(j_common_ptr info, int level);
    bool readHeader();
    void closeFile();

    jpeg_decompress_struct m_info;
    ErrorManager m_error;
    std::FILE* m_file = nullptr;
    std::string m_messages;
    std::string m_lastError;
};

}  // namespace VLRender::Media
