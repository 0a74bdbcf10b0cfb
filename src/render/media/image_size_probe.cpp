/*
 * Finds a picture's pixel size from its header, without decoding any pixels. probeImageSize orders
 * the two formats by the file's extension, and each attempt runs through readSize, which checks
 * the file's length, opens it, compares the signature and only then calls the libjpeg or libpng
 * reader. An error inside either library jumps back into the reader that called it. Refusals and
 * failures all come out as (0, 0), and that value is what sends probeImageSize on to the other
 * format.
 */
#include "render/media/image_size_probe.h"

#include "core/file_path.h"
#include "render/media/png_limits.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace VLRender::Media {
namespace {

constexpr PictureSize kNoSize{0, 0};

// The limits are checked before the casts, so narrowing to int cannot overflow. 8000 x 6000 is
// 48,000,000 pixels and passes; 10000 x 6000 is 60,000,000 and gives (0, 0).
PictureSize sizeOrNothing(long width, long height) {
    return isAcceptablePictureSize(width, height)
               ? PictureSize(static_cast<int>(width), static_cast<int>(height))
               : kNoSize;
}

// length may be at most 8, the size of head. A file shorter than the signature does not match. The
// rewind lets the library read the stream from its first byte again.
bool hasSignature(std::FILE* file, const unsigned char* signature, size_t length) {
    unsigned char head[8] = {};
    const bool matches = std::fread(head, 1, length, file) == length &&
                         std::equal(signature, signature + length, head);
    std::rewind(file);
    return matches;
}

// base has to stay the first member: libjpeg hands back only a jpeg_error_mgr pointer, which
// leaveOnJpegError casts to the whole struct.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void leaveOnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Warnings of damaged files are of no use to the caller of a probe.
void ignoreJpegMessage(j_common_ptr) {}

// Plain C state only between setjmp and longjmp.
PictureSize readJpegHeader(std::FILE* file) {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    // libjpeg's default error_exit ends the process. The replacement must follow jpeg_std_error,
    // which fills in the defaults.
    errors.base.error_exit = leaveOnJpegError;
    errors.base.output_message = ignoreJpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return kNoSize;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Computes the output size without starting a decode; with no scaling asked for, it is the
    // stored size.
    jpeg_calc_output_dimensions(&info);
    const long width = static_cast<long>(info.output_width);
    const long height = static_cast<long>(info.output_height);
    jpeg_destroy_decompress(&info);
    return sizeOrNothing(width, height);
}

// libpng requires that an error handler does not return, hence the jump to the setjmp in
// readPngHeader.
void leaveOnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) {}

PictureSize readPngHeader(std::FILE* file) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leaveOnPngError, ignorePngWarning);
    if (!png) return kNoSize;
    png_infop info = png_create_info_struct(png);
    // Without an info struct the setjmp is skipped and only png is destroyed; after a jump both
    // are. Neither pointer changes after setjmp, so their values still hold here.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return kNoSize;
    }
    // Has to come before png_read_info, which parses the chunks ahead of the image data.
    limitPngReading(png);
    png_init_io(png, file);
    png_read_info(png, info);
    const long width = static_cast<long>(png_get_image_width(png, info));
    const long height = static_cast<long>(png_get_image_height(png, info));
    png_destroy_read_struct(&png, &info, nullptr);
    return sizeOrNothing(width, height);
}

using HeaderReader = PictureSize (*)(std::FILE*);

PictureSize readSize(const std::string& path, const unsigned char* signature, size_t length,
                     HeaderReader reader) {
    // A missing file is refused here too, since asking for its length reports an error.
    if (!isAcceptablePictureFile(path)) return kNoSize;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return kNoSize;
    const PictureSize size = hasSignature(file, signature, length) ? reader(file) : kNoSize;
    std::fclose(file);
    return size;
}

bool isEmpty(const PictureSize& size) {
    return size.first == 0 || size.second == 0;
}

}  // namespace

// The product is computed only once both sides are known to be within the limit, so it cannot
// overflow. With a side of 16384 the other may reach 3051 (49,987,584 pixels); 3052 is one row too
// many.
bool isAcceptablePictureSize(long long width, long long height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

bool isAcceptablePictureFile(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return !error && size <= static_cast<std::uintmax_t>(kMaxPictureFileBytes);
}

bool isJpegExtension(std::string ext) {
    return ext == "jpeg" || ext == "jpg";
}

bool isPngExtension(const std::string& ext) {
    return ext == "png";
}

PictureSize readJpegSize(const std::string& path) {
    static const unsigned char kJpegSignature[] = {0xFF, 0xD8, 0xFF};
    return readSize(path, kJpegSignature, sizeof kJpegSignature, readJpegHeader);
}

PictureSize readPngSize(const std::string& path) {
    static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return readSize(path, kPngSignature, sizeof kPngSignature, readPngHeader);
}

PictureSize probeImageSize(std::string path) {
    const std::string ext = VLCore::fileExtension(path);
    PictureSize (*first)(const std::string&) = nullptr;
    PictureSize (*second)(const std::string&) = nullptr;
    if (isJpegExtension(ext)) {
        first = readJpegSize;
        second = readPngSize;
    } else if (isPngExtension(ext)) {
        first = readPngSize;
        second = readJpegSize;
    } else {
        return kNoSize;
    }
    // For a JPEG named photo.png, readPngSize fails at the signature and readJpegSize then
    // supplies the size.
    const PictureSize size = first(path);
    return isEmpty(size) ? second(path) : size;
}

}  // namespace VLRender::Media
