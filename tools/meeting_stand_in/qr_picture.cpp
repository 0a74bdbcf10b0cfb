#include "qr_picture.h"

#include <png.h>
#include <qrencode.h>

#include <csetjmp>
#include <memory>
#include <vector>

namespace velorin_tools {

namespace {

// The white margin a reader needs around the code, in modules (the standard's least).
constexpr int kQuietModules = 4;
// Pixels per module: a view that shows the picture at 100 pixels still gives each module several.
constexpr int kModulePixels = 8;

void append_to_string(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), size);
}

}  // namespace

std::string qr_picture_png(const std::string& text) {
    // The lowest error correction: a screen is not a worn label, and the fewer modules, the
    // larger each one where the views show the code small.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code) return {};
    const int modules = code->width;
    const int side = (modules + 2 * kQuietModules) * kModulePixels;
    std::vector<png_byte> row(static_cast<size_t>(side));
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // libpng reports its errors by jumping back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append_to_string, nullptr);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y) {
        const int my = y / kModulePixels - kQuietModules;
        for (int x = 0; x < side; ++x) {
            const int mx = x / kModulePixels - kQuietModules;
            // The low bit of each module says dark.
            const bool dark = my >= 0 && my < modules && mx >= 0 && mx < modules &&
                              (code->data[my * modules + mx] & 1);
            row[static_cast<size_t>(x)] = dark ? 0 : 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace velorin_tools
