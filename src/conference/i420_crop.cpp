/*
 * Copies an even-sized rectangle out of a planar I420 picture, luma pixel by pixel and chroma once
 * per 2 x 2 block.
 */
#include "conference/i420_crop.h"

#include <cstddef>

namespace velorin::conference {

int crop_i420(const uint8_t* source, int stride, int sourceHeight, std::vector<uint8_t>& result,
              int x, int y, int w, int h) {
    if (!source || stride <= 0 || sourceHeight <= 0) return -1;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || w % 2 != 0 || h % 2 != 0) return -1;
    // Subtracting keeps the check free of the overflow that x + w could reach.
    if (w > stride - x || h > sourceHeight - y) return -1;
    const size_t lumaSize = static_cast<size_t>(w) * static_cast<size_t>(h);
    result.assign(lumaSize * 3 / 2, 0);
    const size_t sourceLuma = static_cast<size_t>(stride) * static_cast<size_t>(sourceHeight);
    const uint8_t* sourceU = source + sourceLuma;
    const uint8_t* sourceV = sourceU + sourceLuma / 4;
    const size_t chromaPitch = static_cast<size_t>(stride) / 2;
    uint8_t* resultU = result.data() + lumaSize;
    uint8_t* resultV = resultU + lumaSize / 4;
    for (int j = 0; j < h; ++j) {
        const size_t row = static_cast<size_t>(y + j);
        for (int f = 0; f < w; ++f) {
            const size_t column = static_cast<size_t>(x + f);
            result[static_cast<size_t>(j) * w + f] = source[row * stride + column];
            // An even w holds one odd column per pair, so each chroma sample is written once: x =
            // 3, w = 4 covers columns 3 to 6, and the odd ones, 3 and 5, at f = 0 and 2, fill
            // samples 0 and 1.
            if (column % 2 == 1 && row % 2 == 1) {
                const size_t to = static_cast<size_t>(w / 2) * (j / 2) + f / 2;
                const size_t from = (row / 2) * chromaPitch + column / 2;
                resultU[to] = sourceU[from];
                resultV[to] = sourceV[from];
            }
        }
    }
    return 0;
}

}  // namespace velorin::conference
