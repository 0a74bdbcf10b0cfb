#pragma once

#include "core/log/logger.h"

#include <QOpenGLFunctions>

#include <map>
#include <memory>
#include <string>

namespace VLRender {
class Context;
struct RenderResource;
}  // namespace VLRender

namespace VLRender::Media {
class Frame;
class GLRGBAFrame;
}  // namespace VLRender::Media

namespace VLRender::GL {

// The render context's cache of named pictures, so views and elements share one uploaded
// texture: sprite sheets fill it when the renderer initialises, views add their own pictures.
// Used on the GL thread only.
class TextureService : protected QOpenGLFunctions {
public:
    TextureService();
    virtual ~TextureService() = default;

    bool init();
    // Caches the sheet's atlas under its "meta"."image" name and one sprite per "frames" entry
    // under its "filename"; an atlas already cached under that name is shared, not loaded again.
    // False for an unreadable sheet or atlas and for any JSON error; the atlas and the sprites
    // cached before the error stay.
    bool loadSpriteSheet(const RenderResource& resource);
    // A name already cached keeps its frame; the new one is dropped.
    void addTexture(const std::string& name, std::shared_ptr<Media::Frame> frame);
    std::shared_ptr<Media::Frame> getTexture(const std::string& name) const;
    // Deletes every cached frame's GL objects, then forgets the frames.
    void releaseAll();
    // After a lost context: the frames forget their GL names without deleting them.
    void resetAll(std::shared_ptr<Context> context);

private:
    // The atlas cached under the name, or the picture at the path uploaded and cached under it;
    // empty when that fails or the name holds a picture that cannot be shared.
    std::shared_ptr<Media::GLRGBAFrame> cachedOrLoadedAtlas(const std::string& name,
                                                            const std::string& imagePath);

    std::shared_ptr<VLCore::Log::Logger> m_logger;
    std::map<std::string, std::shared_ptr<Media::Frame>> m_textures;
};

}  // namespace VLRender::GL
