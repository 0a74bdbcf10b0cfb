/*
 * Keeps a frame's texture corners, which start as the whole texture, and its upload state, guarded
 * by a mutex separate from the pixel data lock.
 */
#include "render/media/gl_frame.h"

#include "core/rect.h"

#include <algorithm>

namespace VLRender::Media {

GLFrame::GLFrame() {
    resetTextureRect();
}

void GLFrame::resetTextureRect() {
    setTextureRect(VLCore::Rect(0.0f, 0.0f, 1.0f, 1.0f));
}

void GLFrame::setTextureRect(const VLCore::Rect& rect) {
    // Each corner is an x, y pair: the full rectangle gives 0,0, then 0,1, then 1,0, then 1,1.
    const float corners[8] = {rect.left(),  rect.top(), rect.left(),  rect.bottom(),
                              rect.right(), rect.top(), rect.right(), rect.bottom()};
    std::copy(corners, corners + 8, m_texCoords);
}

void GLFrame::notifyUploaded() {
    std::lock_guard<std::mutex> guard(m_uploadMutex);
    m_uploadState = kUploadDone;
}

int GLFrame::getUploadState() const {
    std::lock_guard<std::mutex> guard(m_uploadMutex);
    return m_uploadState;
}

}  // namespace VLRender::Media
