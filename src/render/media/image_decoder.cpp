#include "render/media/image_decoder.h"

#include "core/file_path.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/image_size_probe.h"
#include "render/media/jpeg_reader.h"
#include "render/media/png_limits.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace VLRender::Media {

namespace {

// PNG signature bytes checked before handing the file to libpng.
constexpr size_t kPngSignatureCheck = 4;
// Deflate codes a 258-byte match in no fewer than 2 bits: no compressed stream expands more.
constexpr size_t kMaxDeflateRatio = 1032;

size_t bufferBytes(int width, int height, int channels) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
}

// A header may declare a picture its file is far too small to hold; the output buffer is only
// allocated for a file that can hold what it declares.
size_t fileBytes(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<size_t>(size);
}

// libpng's own handlers print to stderr; a bad picture is only a failed decode.
void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

struct PngFile {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~PngFile() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

// What the libpng part hands back; owned by the caller, so a library error that jumps out of
// readPngImage leaves nothing behind.
struct PngImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<char[]> pixels;
    std::vector<png_bytep> rows;
    // One stored row, for a picture decoded smaller.
    std::unique_ptr<png_byte[]> storedRow;
};

// The whole picture, row pointers into its pixels.
void readWholePng(png_structp png, int storedWidth, int storedHeight, PngImage& image) {
    const size_t rowBytes = static_cast<size_t>(storedWidth) * image.channels;
    image.rows.resize(static_cast<size_t>(storedHeight));
    for (size_t row = 0; row < image.rows.size(); ++row)
        image.rows[row] = reinterpret_cast<png_bytep>(image.pixels.get() + row * rowBytes);
    png_read_image(png, image.rows.data());
}

// Every step-th pixel of every step-th row: only one stored row is held besides the result.
void readPngEvery(png_structp png, int storedWidth, int storedHeight, int step, PngImage& image) {
    const size_t channels = static_cast<size_t>(image.channels);
    image.storedRow.reset(new png_byte[static_cast<size_t>(storedWidth) * channels]);
    char* out = image.pixels.get();
    for (int y = 0; y < storedHeight; ++y) {
        png_read_row(png, image.storedRow.get(), nullptr);
        if (y % step != 0) continue;
        for (int x = 0; x < storedWidth; x += step, out += channels)
            std::memcpy(out, image.storedRow.get() + static_cast<size_t>(x) * channels, channels);
    }
}

// The same pixels from a picture read whole (an interlaced one), into a buffer of their own.
void keepEvery(int storedWidth, int storedHeight, int step, PngImage& image) {
    const size_t channels = static_cast<size_t>(image.channels);
    const size_t storedRowBytes = static_cast<size_t>(storedWidth) * channels;
    std::unique_ptr<char[]> kept(new char[bufferBytes(image.width, image.height, image.channels)]);
    char* out = kept.get();
    for (int y = 0; y < storedHeight; y += step) {
        const char* row = image.pixels.get() + static_cast<size_t>(y) * storedRowBytes;
        for (int x = 0; x < storedWidth; x += step, out += channels)
            std::memcpy(out, row + static_cast<size_t>(x) * channels, channels);
    }
    image.pixels = std::move(kept);
    image.rows.clear();
}

// The least whole reduction that brings the picture within maxWidth x maxHeight.
int reductionToFit(int width, int height, int maxWidth, int maxHeight) {
    return std::max({1, (width + maxWidth - 1) / maxWidth, (height + maxHeight - 1) / maxHeight});
}

std::shared_ptr<GLRGBAFrame> frameOf(int width, int height, int format,
                                     std::unique_ptr<char[]> pixels, size_t bytes) {
    auto frame = std::make_shared<GLRGBAFrame>();
    frame->resetTextureRect();
    frame->adoptPicture(width, height, format, std::move(pixels), bytes);
    return frame;
}

// Only plain data lives in this frame: libpng errors leave it by longjmp.
bool readPngImage(PngFile& png, size_t fileSize, int maxWidth, int maxHeight, PngImage& image) {
    if (setjmp(png_jmpbuf(png.png))) return false;
    limitPngReading(png.png);
    png_init_io(png.png, png.file);
    png_read_info(png.png, png.info);
    const int width = static_cast<int>(png_get_image_width(png.png, png.info));
    const int height = static_cast<int>(png_get_image_height(png.png, png.info));
    if (!isAcceptablePictureSize(width, height)) return false;
    const int step = reductionToFit(width, height, maxWidth, maxHeight);
    // An interlaced picture's rows come in several passes: it is only read whole.
    const bool interlaced = png_get_interlace_type(png.png, png.info) != PNG_INTERLACE_NONE;
    if (interlaced && reductionToFit(width, height, kMaxShownPictureSide, kMaxShownPictureSide) > 1)
        return false;
    // The compressed rows hold at least the declared pixel bytes.
    const size_t storedBytes = png_get_rowbytes(png.png, png.info) * static_cast<size_t>(height);
    if (fileSize < storedBytes / kMaxDeflateRatio) return false;
    const int colorType = png_get_color_type(png.png, png.info);
    const int bitDepth = png_get_bit_depth(png.png, png.info);
    png_set_scale_16(png.png);
    png_set_gray_to_rgb(png.png);
    png_set_packing(png.png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png.png);
    png_set_interlace_handling(png.png);
    png_read_update_info(png.png, png.info);
    const int resultType = png_get_color_type(png.png, png.info);
    if (resultType == PNG_COLOR_TYPE_RGB)
        image.channels = 3;
    else if (resultType == PNG_COLOR_TYPE_RGB_ALPHA)
        image.channels = 4;
    else
        return false;
    if (png_get_rowbytes(png.png, png.info) != static_cast<size_t>(width) * image.channels)
        return false;
    image.width = (width + step - 1) / step;
    image.height = (height + step - 1) / step;
    if (step == 1 || interlaced) {
        image.pixels.reset(new char[bufferBytes(width, height, image.channels)]);
        readWholePng(png.png, width, height, image);
        if (step > 1) keepEvery(width, height, step, image);
    } else {
        image.pixels.reset(new char[bufferBytes(image.width, image.height, image.channels)]);
        readPngEvery(png.png, width, height, step, image);
    }
    png_read_end(png.png, nullptr);
    return true;
}

}  // namespace

std::shared_ptr<GLRGBAFrame> decodeJpegFile(const std::string& path, int maxWidth, int maxHeight) {
    if (!isAcceptablePictureFile(path)) return nullptr;
    try {
        JpegReader reader;
        reader.open(path);
        if (!isAcceptablePictureSize(reader.storedWidth(), reader.storedHeight()) ||
            !reader.scaleToFit(maxWidth, maxHeight))
            return nullptr;
        const int width = reader.width();
        const int height = reader.height();
        const int components = reader.components();
        if (!Frame::isAcceptableSize(width, height) || components < 1 || components > 4)
            return nullptr;
        const int format = components == 1   ? Frame::kLuminance
                           : components == 4 ? Frame::kRGBA
                                             : Frame::kRGB;
        if (fileBytes(path) < reader.leastDataBytes()) return nullptr;
        // A progressive file is read whole by start: its pixels are known to be there before
        // the output is allocated.
        if (!reader.start()) return nullptr;
        const size_t bytes = bufferBytes(width, height, components);
        std::unique_ptr<char[]> pixels(new char[bytes]);
        std::vector<unsigned char*> rows(static_cast<size_t>(height));
        for (size_t row = 0; row < rows.size(); ++row)
            rows[row] = reinterpret_cast<unsigned char*>(pixels.get()) +
                        row * static_cast<size_t>(width) * components;
        if (!reader.readImage(rows.data())) return nullptr;
        return frameOf(width, height, format, std::move(pixels), bytes);
    } catch (...) {
        return nullptr;
    }
}

std::shared_ptr<GLRGBAFrame> decodePngFile(const std::string& path, int maxWidth, int maxHeight) {
    if (!isAcceptablePictureFile(path)) return nullptr;
    PngFile png;
    png.file = std::fopen(path.c_str(), "rb");
    if (!png.file) return nullptr;
    unsigned char signature[kPngSignatureCheck] = {};
    if (std::fread(signature, 1, sizeof signature, png.file) < sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return nullptr;
    std::rewind(png.file);
    png.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png.png) return nullptr;
    png.info = png_create_info_struct(png.png);
    if (!png.info) return nullptr;
    PngImage image;
    if (!readPngImage(png, fileBytes(path), maxWidth, maxHeight, image)) return nullptr;
    return frameOf(image.width, image.height, image.channels == 3 ? Frame::kRGB : Frame::kRGBA,
                   std::move(image.pixels), bufferBytes(image.width, image.height, image.channels));
}

}  // namespace VLRender::Media

std::shared_ptr<VLRender::Media::GLRGBAFrame> loadImageFrame(std::string path, int maxWidth,
                                                             int maxHeight) {
    using namespace VLRender::Media;
    const std::string ext = VLCore::fileExtension(path);
    if (isJpegExtension(ext)) {
        if (auto frame = decodeJpegFile(path, maxWidth, maxHeight)) return frame;
        return decodePngFile(path, maxWidth, maxHeight);
    }
    if (isPngExtension(ext)) {
        if (auto frame = decodePngFile(path, maxWidth, maxHeight)) return frame;
        return decodeJpegFile(path, maxWidth, maxHeight);
    }
    return nullptr;
}
