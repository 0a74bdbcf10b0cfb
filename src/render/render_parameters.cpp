/*
 * Looks settings up with find() rather than operator[], so that a missing key adds no entry and
 * gives -1, false, 0 or an empty string.
 */
#include "render/render_parameters.h"

namespace VLRender {

int RenderParameters::getInt(int key) const {
    const auto it = m_parameters.find(key);
    // The -1 means no entry at all: a key set only through setBool() answers 0 here.
    return it == m_parameters.end() ? -1 : it->second.intValue;
}

bool RenderParameters::getBool(int key) const {
    const auto it = m_parameters.find(key);
    return it != m_parameters.end() && it->second.boolValue;
}

float RenderParameters::getFloat(int key) const {
    const auto it = m_parameters.find(key);
    return it == m_parameters.end() ? 0.0f : it->second.floatValue;
}

std::string RenderParameters::getString(int key) const {
    const auto it = m_parameters.find(key);
    return it == m_parameters.end() ? std::string() : it->second.stringValue;
}

}  // namespace VLRender
