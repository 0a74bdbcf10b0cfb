/*
 * Selects the program for one-colour strips; buffers and drawing come from the base model.
 */
#include "render/gl/model/colored_triangle_model.h"

#include "render/gl/program_service.h"

namespace VLRender::GL::Model {

ColoredTriangleModel::ColoredTriangleModel() : BaseDrawingModel(ProgramService::kColoredTriangle) {}

}  // namespace VLRender::GL::Model
