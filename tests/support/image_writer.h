#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VLTest {

// Test pictures written at test time with libpng and libjpeg, so every colour type and bit
// depth is at hand without binary files.
struct PngPicture {
    int width = 0;
    int height = 0;
    int colorType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    std::vector<uint8_t> rows;     // height rows in libpng's packed layout (16 bit: big-endian)
    std::vector<uint8_t> palette;  // r, g, b triples
    std::vector<uint8_t> transparency;  // tRNS alpha per palette entry
};

void writePng(const std::string& path, const PngPicture& picture);
// Only the signature and a header that declares the size: no picture data follows.
void writePngHeader(const std::string& path, int width, int height);
// A grey picture that declares width x height but holds only its first rows: the file ends inside
// its picture data, a small file that names a huge picture.
void writePngStart(const std::string& path, int width, int height, int rows);
// A grey picture that declares width x height and holds stored (undeflated) rows of it, enough
// for its first picture data chunk: a small file whose header reads whole.
void writePngDeclaring(const std::string& path, int width, int height);
// components 1 (grey) or 3 (RGB), pixels packed row by row.
void writeJpeg(const std::string& path, int width, int height, int components,
               const std::vector<uint8_t>& pixels);
// Pictures of one colour (0xRRGGBB), written a row at a time: a huge one compresses to a small
// file. The PNG carries a compressed text chunk of textBytes when asked; the JPEG is progressive
// when asked.
void writePlainPng(const std::string& path, int width, int height, uint32_t rgb,
                   size_t textBytes = 0);
void writePlainJpeg(const std::string& path, int width, int height, uint32_t rgb, bool progressive);
// A GIF of one white pixel on a logical screen of width x height, which its decoder allocates
// and fills whole: a file of a few dozen bytes.
std::string gifOnScreen(int width, int height);
// Rewrites the frame size that the file's start-of-frame marker declares.
void patchJpegSize(const std::string& path, int width, int height);
// Keeps the first `bytes` bytes of the file.
void truncateFile(const std::string& path, size_t bytes);

}  // namespace VLTest
