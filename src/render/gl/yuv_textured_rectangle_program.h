#pragma once

#include "render/gl/textured_rectangle_program.h"

namespace VLRender::GL {

// A rectangle textured from the three planes of an I420 frame (video), converted to RGB with
// full-range BT.601.
class YUVTexturedRectangleProgram : public GLProgram, protected TextureLocations {
public:
    bool init(int glType) override;
    void draw(Model::BaseDrawingModel* model, const float* mvp) override;

private:
    int m_glType = 1;
    GLint m_samplers[3] = {-1, -1, -1};
};

}  // namespace VLRender::GL
