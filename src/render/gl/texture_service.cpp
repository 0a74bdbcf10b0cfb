/*
 * Caches frames by name and fills the cache from sprite sheets, each a JSON descriptor with an
 * atlas image. loadSpriteSheet reads the descriptor, gets the atlas through cachedOrLoadedAtlas,
 * and has addSprite make a frame per entry that shares the atlas texture and differs in its
 * texture rectangle. Atlases and sprites live side by side in m_textures, so they compete for the
 * same names, and releaseAll and resetAll treat them alike.
 */
#include "render/gl/texture_service.h"

#include "core/json_data.h"
#include "core/json_parse.h"
#include "core/rect.h"
#include "io/velorin_service.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/image_decoder.h"
#include "render/render_resource.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace VLRender::GL {

namespace {

using nlohmann::json;

// One sprite: its name and its rectangle in atlas pixels, read as whole numbers.
void addSprite(TextureService& service, const json& entry,
               const std::shared_ptr<Media::GLRGBAFrame>& atlas, float atlasWidth,
               float atlasHeight) {
    // at() and get() throw a json::exception for a missing key or a wrong type, which
    // loadSpriteSheet catches. All fields are read before the sprite is made, so a bad entry
    // caches nothing.
    const std::string name = entry.at("filename").get<std::string>();
    const json& frame = entry.at("frame");
    const auto x = static_cast<float>(VLCore::jsonToInt(frame.at("x")));
    const auto y = static_cast<float>(VLCore::jsonToInt(frame.at("y")));
    const auto w = static_cast<float>(VLCore::jsonToInt(frame.at("w")));
    const auto h = static_cast<float>(VLCore::jsonToInt(frame.at("h")));
    auto sprite = std::make_shared<Media::GLRGBAFrame>();
    // The rectangle is stored as fractions of the sheet: x 64 and w 32 on a sheet 256 wide become
    // 0.25 and 0.125. The divisor is the size given in the descriptor, not that of the loaded
    // image.
    sprite->setTextureRect(
        VLCore::Rect(x / atlasWidth, y / atlasHeight, w / atlasWidth, h / atlasHeight));
    sprite->setName(name);
    sprite->shareTexture(atlas);
    service.addTexture(name, sprite);
}

}  // namespace

TextureService::TextureService() {
    // Without a log service m_logger stays empty, which is why each use tests it first.
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("texture");
}

bool TextureService::init() {
    // Resolves the GL functions for the current context, so one must be current.
    initializeOpenGLFunctions();
    return true;
}

bool TextureService::loadSpriteSheet(const RenderResource& resource) {
    std::ifstream stream(resource.descriptorPath);
    if (!stream) {
        if (m_logger)
            m_logger->warning("sprite sheet not found:%s", resource.descriptorPath.c_str());
        return false;
    }
    try {
        const json sheet = VLCore::parseJson(stream);
        // The sheet's own data is read and checked before the atlas is fetched, so a bad
        // descriptor uploads nothing.
        const json& meta = sheet.at("meta");
        const int width = VLCore::jsonToInt(meta.at("size").at("w"));
        const int height = VLCore::jsonToInt(meta.at("size").at("h"));
        const std::string atlasName = meta.at("image").get<std::string>();
        // Sprite corners are divided by the sheet's size.
        if (width <= 0 || height <= 0) return false;
        // Frames may be an array or an object, since iterating either yields the entries. A sheet
        // without them succeeds with just its atlas cached.
        const bool hasFrames = sheet.contains("frames");
        if (hasFrames && !sheet.at("frames").is_array() && !sheet.at("frames").is_object())
            return false;

        const auto atlas = cachedOrLoadedAtlas(atlasName, resource.imagePath);
        if (!atlas) return false;
        if (!hasFrames) return true;
        for (const json& entry : sheet.at("frames"))
            addSprite(*this, entry, atlas, static_cast<float>(width), static_cast<float>(height));
        return true;
    } catch (const json::exception& error) {
        if (m_logger)
            m_logger->warning("sprite sheet %s unreadable:%s", resource.descriptorPath.c_str(),
                              error.what());
        return false;
    }
}

std::shared_ptr<Media::GLRGBAFrame> TextureService::cachedOrLoadedAtlas(
    const std::string& name, const std::string& imagePath) {
    // A second upload under a cached name would be dropped by the cache with its texture alive,
    // and its sprites would draw from that orphan.
    if (const auto cached = getTexture(name)) {
        // The name may belong to a frame of another type; the cast then gives null and the caller
        // gives up on the sheet.
        auto atlas = std::dynamic_pointer_cast<Media::GLRGBAFrame>(cached);
        if (!atlas && m_logger)
            m_logger->warning("sprite atlas name taken by another picture:%s", name.c_str());
        return atlas;
    }
    auto atlas = loadImageFrame(imagePath);
    // Caching waits until prepare() succeeds, so a failed picture leaves the name free for a later
    // attempt.
    if (!atlas || !atlas->prepare()) {
        if (m_logger) m_logger->warning("sprite atlas not loaded:%s", imagePath.c_str());
        return nullptr;
    }
    atlas->setName(name);
    addTexture(name, atlas);
    return atlas;
}

void TextureService::addTexture(const std::string& name, std::shared_ptr<Media::Frame> frame) {
    m_textures.emplace(name, std::move(frame));
}

std::shared_ptr<Media::Frame> TextureService::getTexture(const std::string& name) const {
    const auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureService::releaseAll() {
    // clear() only drops the map's references, and a frame held elsewhere would live on, so each
    // one is released explicitly first.
    for (const auto& entry : m_textures) entry.second->release();
    m_textures.clear();
}

void TextureService::resetAll(std::shared_ptr<Context> context) {
    // The map is left as it is, so the frames can still be found under their names.
    for (const auto& entry : m_textures) entry.second->resetTexture(context);
}

}  // namespace VLRender::GL
