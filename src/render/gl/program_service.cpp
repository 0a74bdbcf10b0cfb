#include "render/gl/program_service.h"

#include "io/velorin_service.h"
#include "render/gl/bordered_rectangle_program.h"
#include "render/gl/colored_triangle_program.h"
#include "render/gl/ink_strip_program.h"
#include "render/gl/textured_rectangle_program.h"
#include "render/gl/yuv_textured_rectangle_program.h"

namespace VLRender::GL {

namespace {

template <typename Program>
void addProgram(std::map<int, std::shared_ptr<GLProgram>>& programs, int id, int glType) {
    auto program = std::make_shared<Program>();
    if (program->init(glType))
        programs.emplace(id, program);
    else
        program->release();  // a program that linked but lacks a location is still a GL object
}

}  // namespace

bool ProgramService::init(int glType) {
    initializeOpenGLFunctions();
    // A GL widget initialised again builds a new set; the old one is deleted here, on the GL
    // thread, rather than kept in the map or leaked.
    releaseAll();
    addProgram<ColoredTriangleProgram>(m_programs, kColoredTriangle, glType);
    addProgram<GRAYTexturedRectangleProgram>(m_programs, kGRAYTexturedRectangle, glType);
    addProgram<TexturedRectangleProgram>(m_programs, kTexturedRectangle, glType);
    addProgram<BorderedRectangleProgram>(m_programs, kBorderedRectangle, glType);
    addProgram<YUVTexturedRectangleProgram>(m_programs, kYUVTexturedRectangle, glType);
    addProgram<InkStripProgram>(m_programs, kInkStrip, glType);
    return true;
}

std::shared_ptr<GLProgram> ProgramService::getProgram(int id) const {
    const auto it = m_programs.find(id);
    return it == m_programs.end() ? nullptr : it->second;
}

std::shared_ptr<GLProgram> ProgramService::getProgramForDrawingType(int drawingType) const {
    switch (drawingType) {
        case 1:
        case 2:
            return getProgram(kTexturedRectangle);
        case 4:
        case 8:
            return getProgram(kColoredTriangle);
        case 6:
            return getProgram(kBorderedRectangle);
        default:
            if (const auto logger = VLIO::VelorinService::instance().getRenderLogger())
                logger->info("can't find any match gl program for type:%d", drawingType);
            return nullptr;
    }
}

void ProgramService::releaseAll() {
    for (const auto& entry : m_programs) entry.second->release();
    m_programs.clear();
}

}  // namespace VLRender::GL
