#pragma once

#include <QOpenGLFunctions>

#include <map>
#include <memory>
#include <string>

namespace VLRender {
class Context;
}

namespace VLRender::Media {
class Frame;
}

namespace VLRender::GL {

// The render context's cache of named pictures, so views and elements share one uploaded
// texture. Used on the GL thread only.
class TextureService : protected QOpenGLFunctions {
public:
    virtual ~TextureService() = default;

    bool init();
    // A name already cached keeps its frame; the new one is dropped.
    void addTexture(const std::string& name, std::shared_ptr<Media::Frame> frame);
    std::shared_ptr<Media::Frame> getTexture(const std::string& name) const;
    // Deletes every cached frame's GL objects, then forgets the frames.
    void releaseAll();
    // After a lost context: the frames forget their GL names without deleting them.
    void resetAll(std::shared_ptr<Context> context);

private:
    std::map<std::string, std::shared_ptr<Media::Frame>> m_textures;
};

}  // namespace VLRender::GL
