/*
 * Records a frame's size and format as given, and separately tests that each side lies between 1
 * and kMaxSide inclusive.
 */
#include "render/media/frame.h"

namespace VLRender::Media {

bool Frame::setSize(int width, int height, int format) {
    m_width = width;
    m_height = height;
    m_format = format;
    return true;
}

bool Frame::isAcceptableSize(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

}  // namespace VLRender::Media
