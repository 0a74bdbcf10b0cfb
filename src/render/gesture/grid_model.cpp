#include "render/gesture/grid_model.h"

#include "core/datamodel/rectangle_info.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "core/log/logger.h"

#include <algorithm>
#include <cmath>

namespace VLRender {
namespace {

constexpr float kRegionBorder[4] = {1.0f, 0.0f, 0.0f, 0.3f};
constexpr float kRegionFill[4] = {1.0f, 1.0f, 0.0f, 0.4f};

std::shared_ptr<VLCore::Log::Logger> boardLogger() {
    const auto board = VLCore::getChannelBoard();
    return board ? board->getLogger() : nullptr;
}

}  // namespace

bool GridModel::init(int width, int height, int columns, int rows) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_width = width;
    m_height = height;
    m_columns = columns;
    m_rows = rows;
    m_cellWidth = static_cast<float>(width) / static_cast<float>(columns);
    m_cellHeight = static_cast<float>(height) / static_cast<float>(rows);
    m_regionCells.clear();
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
    m_regionCells.clear();
    m_cells.assign(1, Cell());
    m_columns = m_rows = 1;
    m_partitioned = false;
}

int GridModel::cellIndexAt(float x, float y) const {
    if (!m_partitioned) return 0;
    if (x < 0.0f || y < 0.0f || x >= static_cast<float>(m_width) ||
        y >= static_cast<float>(m_height))
        return -1;
    const int index =
        static_cast<int>(x / m_cellWidth) + m_columns * static_cast<int>(y / m_cellHeight);
    return index < static_cast<int>(m_cells.size()) ? index : -1;
}

void GridModel::addStroke(const std::shared_ptr<VLCore::DataModel::Stroke>& stroke) {
    if (!stroke) return;
    std::lock_guard<std::mutex> guard(m_mutex);
    stroke->lock();
    const VLCore::Guid id = stroke->getId();
    m_refCounts.emplace(id, 0);
    int previous = -1;
    for (const auto& point : stroke->getPoints()) {
        const int index = cellIndexAt(point.x(), point.y());
        // Consecutive points of one cell cost one insertion.
        if (index != previous && index >= 0)
            m_cells[static_cast<size_t>(index)].strokeIds.insert(id);
        previous = index;
    }
    stroke->unlock();
}

void GridModel::removeStroke(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_refCounts.erase(id);
    for (Cell& cell : m_cells) cell.strokeIds.erase(id);
}

bool GridModel::isIndexed(const VLCore::Guid& id) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_refCounts.count(id) > 0;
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

int GridModel::addRegion(const VLCore::Rect& rect, std::vector<VLCore::Guid>& out) {
    const auto logger = boardLogger();
    std::vector<const Cell*> cells;
    cellsForRect(rect, cells);
    const size_t before = out.size();
    for (const Cell* cell : cells) {
        if (logger) logger->info("add cell:%dx%d", cell->row, cell->column);
        if (m_regionCells.count(cell)) continue;
        const int cw = static_cast<int>(m_cellWidth);
        const int ch = static_cast<int>(m_cellHeight);
        const float left = static_cast<float>(cell->column * cw + 1);
        const float top = static_cast<float>(cell->row * ch + 1);
        const float right = static_cast<float>((cell->column + 1) * cw - 1);
        const float bottom = static_cast<float>((cell->row + 1) * ch - 1);
        auto rectangle = std::make_shared<VLCore::DataModel::RectangleInfo>();
        rectangle->setBorderColor(kRegionBorder);
        rectangle->setRectColor(kRegionFill);
        rectangle->setLineWidth(1.0f);
        rectangle->setEdges(left, top, right, bottom);
        if (logger)
            logger->info("rect:%.0f:%.0f %.0f:%.0f for %dx%d", left, top, right, bottom, cell->row,
                         cell->column);
        m_regionCells.emplace(cell, std::move(rectangle));
        for (const VLCore::Guid& id : strokeIdsOf(*cell)) {
            const int count = raiseRef(id);
            if (count == 1) {
                if (logger) {
                    logger->info("%s is matched", id.str().c_str());
                    logger->info("found stroke:%s", id.str().c_str());
                }
                out.push_back(id);
            } else if (logger) {
                logger->info("found stroke:%s that alreay referenced:%d", id.str().c_str(), count);
            }
        }
    }
    return static_cast<int>(out.size() - before);
}

int GridModel::removeRegion(const VLCore::Rect& rect, std::vector<VLCore::Guid>& out) {
    const auto logger = boardLogger();
    std::vector<const Cell*> cells;
    cellsForRect(rect, cells);
    const size_t before = out.size();
    for (const Cell* cell : cells) {
        const auto found = m_regionCells.find(cell);
        if (found == m_regionCells.end()) continue;
        found->second->setRectColor(kRegionFill);
        if (logger) logger->info("remove cell:%dx%d", cell->row, cell->column);
        m_regionCells.erase(found);
        for (const VLCore::Guid& id : strokeIdsOf(*cell))
            if (lowerRef(id) == 0) out.push_back(id);
    }
    return static_cast<int>(out.size() - before);
}

int GridModel::raiseRef(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_refCounts.find(id);
    return found == m_refCounts.end() ? -1 : ++found->second;
}

int GridModel::lowerRef(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_refCounts.find(id);
    if (found == m_refCounts.end()) return -1;
    if (found->second > 0) --found->second;
    return found->second;
}

int GridModel::getRefCount(const VLCore::Guid& id) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_refCounts.find(id);
    return found == m_refCounts.end() ? -1 : found->second;
}

void GridModel::decrementRef(const VLCore::Guid& id) {
    lowerRef(id);
}

void GridModel::resetRef(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_refCounts.find(id);
    if (found != m_refCounts.end()) found->second = 0;
}

}  // namespace VLRender
