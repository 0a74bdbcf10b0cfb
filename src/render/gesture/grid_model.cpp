#include "render/gesture/grid_model.h"

#include "core/datamodel/stroke.h"

#include <algorithm>
#include <cmath>

namespace VLRender {

bool GridModel::init(int width, int height, int columns, int rows) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_width = width;
    m_height = height;
    m_columns = columns;
    m_rows = rows;
    m_cellWidth = static_cast<float>(width) / static_cast<float>(columns);
    m_cellHeight = static_cast<float>(height) / static_cast<float>(rows);
    m_cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), Cell());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            Cell& cell = m_cells[static_cast<size_t>(c + r * columns)];
            cell.row = r;
            cell.column = c;
        }
    m_partitioned = true;
    return true;
}

void GridModel::initDefault() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_cells.assign(1, Cell());
    m_columns = m_rows = 1;
    m_partitioned = false;
}

int GridModel::cellIndexAt(float x, float y) const {
    if (!m_partitioned) return 0;
    if (x < 0.0f || y < 0.0f || x >= static_cast<float>(m_width) ||
        y >= static_cast<float>(m_height))
        return -1;
    const int index = static_cast<int>(x / m_cellWidth) +
                      m_columns * static_cast<int>(y / m_cellHeight);
    return index < static_cast<int>(m_cells.size()) ? index : -1;
}

void GridModel::addStroke(const std::shared_ptr<VLCore::DataModel::Stroke>& stroke) {
    if (!stroke) return;
    std::lock_guard<std::mutex> guard(m_mutex);
    stroke->lock();
    const VLCore::Guid id = stroke->getId();
    m_indexed.insert(id);
    int previous = -1;
    for (const auto& point : stroke->getPoints()) {
        const int index = cellIndexAt(point.x(), point.y());
        // Consecutive points of one cell cost one insertion.
        if (index != previous && index >= 0) m_cells[static_cast<size_t>(index)].strokeIds.insert(id);
        previous = index;
    }
    stroke->unlock();
}

void GridModel::removeStroke(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_indexed.erase(id);
    for (Cell& cell : m_cells) cell.strokeIds.erase(id);
}

bool GridModel::isIndexed(const VLCore::Guid& id) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_indexed.count(id) > 0;
}

int GridModel::cellsForRect(const VLCore::Rect& rect, std::vector<const Cell*>& out) const {
    if (m_cells.empty()) return 0;
    if (!m_partitioned) {
        out.push_back(&m_cells[0]);
        return 1;
    }
    const int firstColumn = std::max(0, static_cast<int>(std::floor(rect.left() / m_cellWidth)));
    const int endColumn =
        std::min(m_columns, static_cast<int>(std::ceil(rect.right() / m_cellWidth)));
    const int firstRow = std::max(0, static_cast<int>(std::floor(rect.top() / m_cellHeight)));
    const int endRow = std::min(m_rows, static_cast<int>(std::ceil(rect.bottom() / m_cellHeight)));
    int count = 0;
    for (int r = firstRow; r < endRow; ++r)
        for (int c = firstColumn; c < endColumn; ++c) {
            out.push_back(&m_cells[static_cast<size_t>(c + r * m_columns)]);
            ++count;
        }
    return count;
}

std::set<VLCore::Guid> GridModel::strokeIdsOf(const Cell& cell) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return cell.strokeIds;
}

}  // namespace VLRender
