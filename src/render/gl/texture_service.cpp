#include "render/gl/texture_service.h"

#include "render/media/frame.h"

namespace VLRender::GL {

bool TextureService::init() {
    initializeOpenGLFunctions();
    return true;
}

void TextureService::addTexture(const std::string& name, std::shared_ptr<Media::Frame> frame) {
    m_textures.emplace(name, std::move(frame));
}

std::shared_ptr<Media::Frame> TextureService::getTexture(const std::string& name) const {
    const auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureService::releaseAll() {
    for (const auto& entry : m_textures) entry.second->release();
    m_textures.clear();
}

void TextureService::resetAll(std::shared_ptr<Context> context) {
    for (const auto& entry : m_textures) entry.second->resetTexture(context);
}

}  // namespace VLRender::GL
