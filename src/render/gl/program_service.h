#pragma once

#include <QOpenGLFunctions>

#include <map>
#include <memory>

namespace VLRender::GL {

class GLProgram;

// Builds the shader programs for the context's GL type and hands them out by id: the five of the
// elements, and the ink strips that finished strokes are cached with. GL thread only.
class ProgramService : protected QOpenGLFunctions {
public:
    static constexpr int kColoredTriangle = 1;
    static constexpr int kBorderedRectangle = 2;
    static constexpr int kTexturedRectangle = 3;
    static constexpr int kYUVTexturedRectangle = 4;
    static constexpr int kGRAYTexturedRectangle = 5;
    static constexpr int kInkStrip = 6;

    virtual ~ProgramService() = default;

    // Replaces the programs built before. A program that fails to build is logged and left
    // out; the answer is true regardless.
    bool init(int glType);
    std::shared_ptr<GLProgram> getProgram(int id) const;
    std::shared_ptr<GLProgram> getProgramForDrawingType(int drawingType) const;
    void releaseAll();

private:
    std::map<int, std::shared_ptr<GLProgram>> m_programs;
};

}  // namespace VLRender::GL
