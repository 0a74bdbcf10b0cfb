/*
 * Writes PNG, JPEG and GIF test pictures, some whole and some cut short or declaring a size they
 * do not hold. The PNG functions share PngWriter, which owns the file and the libpng structs: each
 * sets the header, writes it out, adds the rows it wants and either ends the picture or just lets
 * the writer go. Both JPEG functions hand writeJpegRows a callback that supplies one row at a
 * time. The GIF is built in memory, while patchJpegSize and truncateFile read a finished file
 * whole and write it back changed.
 */
#include "support/image_writer.h"

#include "support/temp_dir.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace VLTest {

namespace {

// The members are initialised in the order declared here, and info is created from png, so png has
// to stay above it.
struct PngWriter {
    std::FILE* file;
    png_structp png;
    png_infop info;

    explicit PngWriter(const std::string& path)
        : file(std::fopen(path.c_str(), "wb")),
          png(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)),
          info(png_create_info_struct(png)) {
        if (!file) throw std::runtime_error("cannot write " + path);
        png_init_io(png, file);
    }
    ~PngWriter() {
        // Destroying the struct writes nothing more, so a picture that never reached png_write_end
        // stops where its last write left it. Closing the file then hands over what stdio still
        // buffers, which is why the file is complete on disk only after the writer leaves its
        // scope.
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }
};

// One row of the colour, three bytes a pixel.
std::vector<uint8_t> plainRow(int width, uint32_t rgb) {
    std::vector<uint8_t> row;
    row.reserve(static_cast<size_t>(width) * 3);
    // Each cast keeps the low eight bits of the shifted colour: 0x112233 gives 0x11, 0x22, 0x33,
    // and anything above the low 24 bits is dropped.
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                               static_cast<uint8_t>(rgb)});
    return row;
}

// Rows from rowAt(y), `components` bytes a pixel (1 grey, 3 RGB), at the quality given.
void writeJpegRows(const std::string& path, int width, int height, int components, bool progressive,
                   int quality, const std::function<const uint8_t*(int)>& rowAt) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager goes in before jpeg_create_compress, as that call already reports its own
    // errors through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    // Every count other than 1 is taken as RGB, so components has to be 1 or 3.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space set above, and they overwrite quality and scan
    // settings, so the two calls that adjust those come after this one.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, so the counter doubles as the row to ask
    // for. The pointer from rowAt need only hold until that call returns.
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(rowAt(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing writes out what the compressor still holds and the end marker, so it comes before
    // the file is closed.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

}  // namespace

void writePlainPng(const std::string& path, int width, int height, uint32_t rgb, size_t textBytes) {
    PngWriter writer(path);
    png_set_IHDR(writer.png, writer.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // One letter repeated deflates to roughly a thousandth of its size, so a text of a million
    // bytes adds only about a kilobyte to the file.
    std::string text(textBytes, 'x');
    png_text chunk{};
    chunk.compression = PNG_TEXT_COMPRESSION_zTXt;
    chunk.key = const_cast<char*>("Description");
    chunk.text = text.data();
    chunk.text_length = text.size();
    // The text has to be set before png_write_info, which writes the chunks known by then. With
    // textBytes 0 the file carries no text chunk at all.
    if (textBytes > 0) png_set_text(writer.png, writer.info, &chunk, 1);
    png_write_info(writer.png, writer.info);
    const std::vector<uint8_t> row = plainRow(width, rgb);
    for (int y = 0; y < height; ++y) png_write_row(writer.png, row.data());
    png_write_end(writer.png, nullptr);
}

void writePlainJpeg(const std::string& path, int width, int height, uint32_t rgb,
                    bool progressive) {
    // One row serves the whole picture: the callback ignores the row number and returns the same
    // buffer, so memory grows with the width and not with the height.
    const std::vector<uint8_t> row = plainRow(width, rgb);
    // The library's default quality.
    writeJpegRows(path, width, height, 3, progressive, 75, [&](int) { return row.data(); });
}

void writePng(const std::string& path, const PngPicture& picture) {
    PngWriter writer(path);
    png_set_IHDR(writer.png, writer.info, picture.width, picture.height, picture.bitDepth,
                 picture.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency both have to be set before png_write_info to land ahead of the
    // picture data. libpng counts palette entries and not bytes, so 6 bytes make 2 entries.
    if (!picture.palette.empty())
        png_set_PLTE(writer.png, writer.info,
                     reinterpret_cast<png_const_colorp>(picture.palette.data()),
                     static_cast<int>(picture.palette.size() / 3));
    // The null is the place of the single transparent colour that grey and RGB pictures use, so
    // only alpha per palette entry can be given here.
    if (!picture.transparency.empty())
        png_set_tRNS(writer.png, writer.info, picture.transparency.data(),
                     static_cast<int>(picture.transparency.size()), nullptr);
    png_write_info(writer.png, writer.info);
    // The row size comes from the data and not from colour type and depth: 48 bytes over 2 rows
    // give 24 a row, which fits 4 pixels of 16-bit RGB. The height must be above zero, and rows
    // must hold exactly height rows of the length libpng expects.
    const size_t rowBytes = picture.rows.size() / static_cast<size_t>(picture.height);
    for (int row = 0; row < picture.height; ++row)
        png_write_row(writer.png, picture.rows.data() + row * rowBytes);
    png_write_end(writer.png, nullptr);
}

std::string gifOnScreen(int width, int height) {
    // The length is given because the bytes contain zeros, at the first of which a string built
    // from the bare literal would end.
    std::string bytes(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        35);
    // The screen size is stored low byte first, in two bytes a side: a width of 300 (0x012C)
    // becomes 0x2C, 0x01. Sizes above 65535 do not fit.
    bytes[6] = char(width & 0xff);
    bytes[7] = char(width >> 8);
    bytes[8] = char(height & 0xff);
    bytes[9] = char(height >> 8);
    return bytes;
}

void writePngHeader(const std::string& path, int width, int height) {
    PngWriter writer(path);
    png_set_IHDR(writer.png, writer.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
}

void writePngStart(const std::string& path, int width, int height, int rows) {
    PngWriter writer(path);
    png_set_IHDR(writer.png, writer.info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    // Eight-bit grey takes one byte a pixel, so a row is exactly width bytes.
    const std::vector<uint8_t> row(static_cast<size_t>(width), 0x80);
    for (int written = 0; written < rows; ++written) png_write_row(writer.png, row.data());
    // Without the flush a few even rows would still sit in the compressor and be lost with the
    // writer. It acts only while rows are outstanding, so rows should be below height for a file
    // that breaks off in its data.
    png_write_flush(writer.png);
}

void writePngDeclaring(const std::string& path, int width, int height) {
    PngWriter writer(path);
    png_set_IHDR(writer.png, writer.info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng writes a data chunk once its buffer of compressed bytes (8 KB) is full.
    png_set_compression_level(writer.png, 0);
    png_write_info(writer.png, writer.info);
    const std::vector<uint8_t> row(static_cast<size_t>(width), 0x80);
    // Stored rows take width + 1 bytes each, counting the filter byte. A width of 1000 gives 8 + 2
    // = 10 rows, or 10010 bytes, past the 8192 that fill the buffer; a width of 20000 gives 0 + 2
    // = 2 rows. The smaller of this and height is taken, so no more rows are written than
    // declared. The width must not be zero.
    const int rows = std::min(height, 8192 / width + 2);
    for (int written = 0; written < rows; ++written) png_write_row(writer.png, row.data());
    png_write_flush(writer.png);
}

void writeJpeg(const std::string& path, int width, int height, int components,
               const std::vector<uint8_t>& pixels) {
    // The cast comes first so that the whole offset is computed as size_t: row 2 of a picture 4
    // wide with 3 components starts at byte 24. The pixels must hold width * height * components
    // bytes.
    writeJpegRows(path, width, height, components, false, 100, [&](int y) {
        return pixels.data() + static_cast<size_t>(y) * width * components;
    });
}

void patchJpegSize(const std::string& path, int width, int height) {
    std::string bytes = readFile(path);
    // The search starts behind the two bytes of the start-of-image marker, and its bound keeps the
    // last byte written, i + 8, inside the file.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        const auto marker = static_cast<unsigned char>(bytes[i + 1]);
        // 0xC0 starts a baseline frame and 0xC2 a progressive one. Two bytes of marker, two of
        // length and one of precision come before the height, then the width, each high byte
        // first: a height of 300 is written as 0x01, 0x2C. Only the first match is changed, and
        // the compressed data stays as it was.
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            bytes[i + 5] = static_cast<char>(height >> 8);
            bytes[i + 6] = static_cast<char>(height & 0xFF);
            bytes[i + 7] = static_cast<char>(width >> 8);
            bytes[i + 8] = static_cast<char>(width & 0xFF);
            writeFile(path, bytes);
            return;
        }
    }
    throw std::runtime_error("no start-of-frame marker in " + path);
}

void truncateFile(const std::string& path, size_t bytes) {
    // A count beyond the end of the file keeps all of it, as substr stops at the end.
    writeFile(path, readFile(path).substr(0, bytes));
}

}  // namespace VLTest
