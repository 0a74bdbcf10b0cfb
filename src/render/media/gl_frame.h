#pragma once

#include "render/media/frame.h"
#include "render/media/frame_data.h"

#include <QOpenGLFunctions>

#include <mutex>

namespace VLCore {
class Rect;
}

namespace VLRender::Media {

// The GL side of a frame: the texture coordinates of its four corners (in the vertex order of a
// rectangle model: left-top, left-bottom, right-top, right-bottom), the atlas it may share and
// the upload state.
class GLFrame : public Frame, protected QOpenGLFunctions {
public:
    // Upload states.
    static constexpr int kNotUploaded = 0;
    static constexpr int kUploadDone = 2;

    GLFrame();

    virtual void setFrameData(const FrameData& data) = 0;
    virtual void upload() = 0;

    void resetTextureRect();
    // A sub-rectangle in texture units, such as a sprite's part of its atlas.
    void setTextureRect(const VLCore::Rect& rect);
    const float* getTextureCoords() const { return m_texCoords; }
    const std::string& getAtlasName() const { return m_atlasName; }
    bool sharesAtlas() const { return m_sharesAtlas; }
    int getDataWidth() const { return m_dataWidth; }
    int getDataHeight() const { return m_dataHeight; }

    // Marks the textures current; the video source also calls it to settle a frame.
    void notifyUploaded();
    int getUploadState() const;

protected:
    float m_texCoords[8];
    std::string m_atlasName;
    bool m_sharesAtlas = false;
    mutable std::mutex m_uploadMutex;
    int m_uploadState = kNotUploaded;
    // A producer thread copies pictures into the pixel buffers while the GL thread uploads from
    // them (and may free them): both hold this lock, so an upload may show a newer picture but
    // never reads a buffer that is being replaced.
    mutable std::mutex m_dataLock;
    int m_dataWidth = 0;
    int m_dataHeight = 0;
};

}  // namespace VLRender::Media
