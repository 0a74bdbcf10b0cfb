/*
 * Adds a second GL buffer of texture coordinates to the base model, and keeps the two colours and
 * the border width for drawing. The coordinates span 0 to 1 in the corner order of setRect, so a
 * resize changes only the vertices. The size is worked out from those vertices on demand and is 0
 * until four of them exist.
 */
#include "render/gl/model/bordered_rectangle_model.h"

#include "render/gl/program_service.h"

#include <algorithm>
#include <cmath>

namespace VLRender::GL::Model {

namespace {

const float kWholeTexture[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};

}  // namespace

BorderedRectangleModel::BorderedRectangleModel()
    : BaseDrawingModel(ProgramService::kBorderedRectangle) {}

BorderedRectangleModel::~BorderedRectangleModel() {
    handOffBuffer(m_texCoordBuffer);
}

void BorderedRectangleModel::createBuffers() {
    std::copy(kWholeTexture, kWholeTexture + 8, m_texCoords);
    // Goes first because it initialises the GL functions used below.
    BaseDrawingModel::createBuffers();
    glGenBuffers(1, &m_texCoordBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_texCoordBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(m_texCoords), m_texCoords, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void BorderedRectangleModel::releaseBuffers() {
    BaseDrawingModel::releaseBuffers();
    if (m_texCoordBuffer) {
        glDeleteBuffers(1, &m_texCoordBuffer);
        m_texCoordBuffer = 0;
    }
}

void BorderedRectangleModel::setBorderColor(float r, float g, float b, float a) {
    m_borderColor[0] = r;
    m_borderColor[1] = g;
    m_borderColor[2] = b;
    m_borderColor[3] = a;
}

void BorderedRectangleModel::setRectColor(float r, float g, float b, float a) {
    m_rectColor[0] = r;
    m_rectColor[1] = g;
    m_rectColor[2] = b;
    m_rectColor[3] = a;
}

float BorderedRectangleModel::rectWidth() const {
    if (getVertexCount() < 4) return 0.0f;
    // Floats 0 and 6 are left and right: 10.2 and 50.9 differ by 40.7, which gives 40.
    return std::trunc(m_positions.at(6) - m_positions.at(0));
}

float BorderedRectangleModel::rectHeight() const {
    if (getVertexCount() < 4) return 0.0f;
    return std::trunc(m_positions.at(7) - m_positions.at(1));
}

}  // namespace VLRender::GL::Model
