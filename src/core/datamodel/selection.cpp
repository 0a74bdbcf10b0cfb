/*
 * Keeps a selection's bounds in its RectangleInfo, and its strokes as a plain list of ids.
 */
#include "core/datamodel/selection.h"

#include <algorithm>

namespace VLCore::DataModel {

void Selection::setBounds(const Rect& r) {
    m_rectangle.setEdges(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

bool Selection::spanTo(const Point& point) {
    // Sorting the edges keeps the size from going negative whichever way the drag runs: from (50,
    // 40) to (10, 60) gives edges 10, 40, 50, 60.
    return m_rectangle.setEdges(
        std::min(m_startPoint.getX(), point.getX()), std::min(m_startPoint.getY(), point.getY()),
        std::max(m_startPoint.getX(), point.getX()), std::max(m_startPoint.getY(), point.getY()));
}

void Selection::addStrokeIds(const std::vector<Guid>& ids) {
    m_strokeIds.insert(m_strokeIds.end(), ids.begin(), ids.end());
}

void Selection::removeStrokeId(const Guid& id) {
    // Adding does not check for duplicates, so every copy of the id is erased; an unknown id
    // changes nothing.
    m_strokeIds.erase(std::remove(m_strokeIds.begin(), m_strokeIds.end(), id), m_strokeIds.end());
}

}  // namespace VLCore::DataModel
