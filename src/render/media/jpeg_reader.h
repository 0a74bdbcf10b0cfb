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

    // Opens the file and reads its header. Throws std::runtime_error: "Cannot open <path>",
    // "file can't be read", "file format not recognized", or the library's message.
    void open(const std::string& path);
    // Decodes every scanline into rows[0..height); false on a library error or a truncated file.
    bool readImage(unsigned char** rows);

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
    bool decompress(unsigned char** rows);
    void closeFile();

    jpeg_decompress_struct m_info;
    ErrorManager m_error;
    std::FILE* m_file = nullptr;
    std::string m_messages;
    std::string m_lastError;
    bool m_truncated = false;
};

}  // namespace VLRender::Media
