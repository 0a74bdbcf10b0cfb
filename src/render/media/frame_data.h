#pragma once

namespace VLRender::Media {

// A raw picture handed to setFrameData; it points to data it does not own.
struct FrameData {
    // Its own format numbering.
    static constexpr int kI420 = 0;
    static constexpr int kRGB = 1;
    static constexpr int kRGBA = 2;
    static constexpr int kBGRA = 3;

    const unsigned char* yPlane = nullptr;
    const unsigned char* uPlane = nullptr;
    const unsigned char* vPlane = nullptr;
    const unsigned char* rgbData = nullptr;
    const unsigned char* rgbaData = nullptr;
    const unsigned char* bgraData = nullptr;
    int width = 0;
    int height = 0;
    // Bytes per row; 0 means width, width / 2 and width / 2.
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
    int format = kI420;
    int rotation = 0;  // degrees clockwise: 0, 90, 180 or 270
    bool mirror = false;
};

}  // namespace VLRender::Media
