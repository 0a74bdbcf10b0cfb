/*
 * Turns four edges into position and size: edges 10, 20, 50, 40 give a 40 by 20 rectangle.
 */
#include "core/datamodel/rectangle_info.h"

namespace VLCore::DataModel {

bool RectangleInfo::setEdges(float left, float top, float right, float bottom) {
    BaseModel::setBounds(Rect(left, top, right - left, bottom - top));
    return true;
}

}  // namespace VLCore::DataModel
