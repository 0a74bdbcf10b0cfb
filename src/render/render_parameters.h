#pragma once

#include <map>
#include <string>

namespace VLRender {

class Camera;

struct RenderParameter {
    int intValue = 0;
    bool boolValue = false;
    std::string stringValue;
    float floatValue = 0.0f;
};

// Per-pass settings: the camera every drawing model of the pass uses, and keyed values.
class RenderParameters {
public:
    void setCamera(Camera* camera) { m_camera = camera; }
    Camera* getCamera() const { return m_camera; }

    RenderParameter& parameter(int key) { return m_parameters[key]; }
    void setInt(int key, int value) { m_parameters[key].intValue = value; }
    void setBool(int key, bool value) { m_parameters[key].boolValue = value; }
    void setFloat(int key, float value) { m_parameters[key].floatValue = value; }
    void setString(int key, std::string value) { m_parameters[key].stringValue = std::move(value); }

    // The getters never create an entry.
    int getInt(int key) const;
    bool getBool(int key) const;
    float getFloat(int key) const;
    std::string getString(int key) const;
    bool has(int key) const { return m_parameters.count(key) != 0; }

private:
    Camera* m_camera = nullptr;
    std::map<int, RenderParameter> m_parameters;
};

}  // namespace VLRender
