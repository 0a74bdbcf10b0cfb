/*
 * Runs one libjpeg decode in steps: open reads the header, scaleToFit may choose a reduction,
 * start begins the decode and readImage fills the rows. Each step sets the jump target anew,
 * because a target is valid only while the function that called setjmp is still running. errorExit
 * saves the message in m_lastError and jumps to that target, and warnings collect in m_messages.
 */
#include "render/media/jpeg_reader.h"

#include <jerror.h>

#include <stdexcept>

namespace VLRender::Media {

namespace {

// Every JPEG stream starts with SOI (FF D8) followed by the next marker's FF.
constexpr unsigned char kSignature[3] = {0xFF, 0xD8, 0xFF};
// libjpeg's level for warnings passed to emit_message.
constexpr int kWarningLevel = -1;

}  // namespace

JpegReader::JpegReader() {
    m_info.err = jpeg_std_error(&m_error.manager);
    m_error.manager.error_exit = errorExit;
    m_error.manager.output_message = outputMessage;
    m_error.manager.emit_message = emitMessage;
    // Lets the static callbacks, which get only libjpeg's pointer, reach this object's strings.
    m_error.reader = this;
    jpeg_create_decompress(&m_info);
    // Without backing store the library refuses a picture whose buffers exceed the cap.
    m_info.mem->max_memory_to_use = kMaxWorkingMemory;
}

JpegReader::~JpegReader() {
    // The decompressor goes first, as its stdio source refers to m_file.
    jpeg_destroy_decompress(&m_info);
    closeFile();
}

void JpegReader::closeFile() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void JpegReader::errorExit(j_common_ptr info) {
    // The cast works because manager is the first member of ErrorManager.
    auto* error = reinterpret_cast<ErrorManager*>(info->err);
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    // Copied out before the jump, since text lives in the stack frame being left.
    error->reader->m_lastError = text;
    std::longjmp(error->jump, 1);
}

void JpegReader::outputMessage(j_common_ptr info) {
    auto* error = reinterpret_cast<ErrorManager*>(info->err);
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    error->reader->m_messages += text;
    error->reader->m_messages += '\n';
}

void JpegReader::emitMessage(j_common_ptr info, int level) {
    // Levels from 0 up are trace messages and are dropped.
    if (level != kWarningLevel) return;
    // The library would pad a truncated file with grey to the declared size, however large
    // that is; such a picture is refused at the first missing byte instead.
    if (info->err->msg_code == JWRN_JPEG_EOF) errorExit(info);
    ++info->err->num_warnings;
    outputMessage(info);
}

void JpegReader::open(const std::string& path) {
    m_messages.clear();
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) throw std::runtime_error("Cannot open " + path);
    unsigned char head[4] = {};
    // Four bytes are asked for although three are compared, so a file of three bytes or fewer is
    // reported as unreadable, not as an unknown format.
    if (std::fread(head, 1, sizeof head, m_file) < sizeof head) {
        closeFile();
        throw std::runtime_error("file can't be read");
    }
    if (head[0] != kSignature[0] || head[1] != kSignature[1] || head[2] != kSignature[2]) {
        closeFile();
        throw std::runtime_error("file format not recognized");
    }
    std::rewind(m_file);
    // The throw happens out here, after readHeader has returned, so no C++ exception passes
    // through libjpeg's C frames.
    if (!readHeader()) throw std::runtime_error(m_lastError);
}

bool JpegReader::readHeader() {
    if (setjmp(m_error.jump)) return false;
    jpeg_stdio_src(&m_info, m_file);
    jpeg_read_header(&m_info, TRUE);
    jpeg_calc_output_dimensions(&m_info);
    return true;
}

// Needs the header that open read. A single-scan grey picture of 800 x 600 has 100 x 75 = 7500
// blocks of 8 x 8, so at 2 bits each it takes at least 7500 * 2 / 8 = 1875 bytes.
size_t JpegReader::leastDataBytes() const {
    if (m_info.progressive_mode || m_info.arith_code ||
        m_info.comps_in_scan != m_info.num_components)
        return 0;
    size_t blocks = 0;
    for (int c = 0; c < m_info.num_components; ++c) {
        blocks += static_cast<size_t>(m_info.comp_info[c].width_in_blocks) *
                  static_cast<size_t>(m_info.comp_info[c].height_in_blocks);
    }
    return blocks * 2 / 8;
}

bool JpegReader::scaleToFit(int maxWidth, int maxHeight) {
    if (setjmp(m_error.jump)) return false;
    const auto fits = [&] {
        return m_info.output_width <= static_cast<JDIMENSION>(maxWidth) &&
               m_info.output_height <= static_cast<JDIMENSION>(maxHeight);
    };
    m_info.scale_num = 1;
    // Tries 1/1, 1/2, 1/4 and 1/8 in turn. 8000 x 6000 into 4096 x 4096 fails at 1/1 and stops at
    // 1/2 with 4000 x 3000. When nothing fits, the dimensions computed for 1/8 remain.
    for (unsigned denom = 1; denom <= 8; denom *= 2) {
        m_info.scale_denom = denom;
        jpeg_calc_output_dimensions(&m_info);
        if (fits()) break;
    }
    return true;
}

bool JpegReader::start() {
    if (setjmp(m_error.jump)) return false;
    jpeg_start_decompress(&m_info);
    return true;
}

bool JpegReader::readImage(unsigned char** rows) {
    if (setjmp(m_error.jump)) return false;
    // The loop follows output_scanline, which the library advances, because one call may deliver
    // fewer rows than asked for.
    while (m_info.output_scanline < m_info.output_height) {
        JDIMENSION count = m_info.rec_outbuf_height;
        if (count > m_info.output_height - m_info.output_scanline)
            count = m_info.output_height - m_info.output_scanline;
        jpeg_read_scanlines(&m_info, rows + m_info.output_scanline, count);
    }
    // Finishing reads on towards the end-of-image marker, so a file cut off after its last row can
    // still make the result false.
    jpeg_finish_decompress(&m_info);
    return true;
}

}  // namespace VLRender::Media
