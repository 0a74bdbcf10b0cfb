#pragma once

#include <cstdint>
#include <vector>

namespace velorin::conference {

// Copies the w x h region at (x, y) out of an I420 picture whose planes follow each other
// (Y with row pitch stride, then U and V with half of it), into result as a packed I420 picture.
// Chroma is taken where both source coordinates are odd. -1, and nothing written, unless the
// region lies inside the picture (x, y >= 0, x + w <= stride, y + h <= height) with w and h
// positive and even.
int crop_i420(const uint8_t* source, int stride, int sourceHeight, std::vector<uint8_t>& result,
              int x, int y, int w, int h);

}  // namespace velorin::conference
