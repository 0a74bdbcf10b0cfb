#pragma once

#include "render/media/image_size_probe.h"

#include <atomic>
#include <memory>
#include <string>

namespace VLRender {
class Context;
}

namespace VLRender::Media {

// One picture the render core can draw. Producers fill it on any thread; the GL side uploads it
// lazily on the GL thread and deletes its textures there through release.
class Frame {
public:
    // Pixel formats.
    static constexpr int kLuminance = 0;
    static constexpr int kRGB = 1;
    static constexpr int kRGBA = 2;
    static constexpr int kBGRA = 3;
    static constexpr int kI420 = 4;
    // Neither side of a picture may exceed this; larger sizes are refused before allocating.
    static constexpr int kMaxSide = kMaxPictureSide;

    virtual ~Frame() = default;

    virtual bool setSize(int width, int height, int format);
    virtual bool prepare() = 0;
    virtual void release() = 0;
    virtual void resetTexture(std::shared_ptr<Context> context) = 0;
    virtual void resolveTexture(std::shared_ptr<Context> context) = 0;

    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getFormat() const { return m_format; }
    void setFormat(int format) { m_format = format; }
    bool isUploaded() const { return m_uploaded.load() != 0; }
    bool isCached() const { return m_cached; }
    void setCached(bool cached) { m_cached = cached; }

    // True for a size that may be allocated: both sides in 1..kMaxSide.
    static bool isAcceptableSize(int width, int height);

protected:
    std::string m_name;
    int m_width = 0;
    int m_height = 0;
    int m_format = kRGBA;
    bool m_freeAfterUpload = true;
    // Written by producers and read by the GL thread.
    std::atomic<int> m_uploaded{0};
    bool m_cached = false;
};

}  // namespace VLRender::Media
