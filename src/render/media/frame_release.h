#pragma once

#include <memory>

namespace VLRender::Media {

class Frame;

// Hands a frame to the current renderer's GL thread, which releases its GL objects before the
// next frame; without a renderer there are no GL objects left to free.
void postFrameRelease(std::shared_ptr<Frame> frame);

}  // namespace VLRender::Media
