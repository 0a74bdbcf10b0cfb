/*
 * Indexes strokes by the grid cells their ink passes, so that a rectangle query looks at a few
 * cells instead of every stroke. Adding a stroke files its id in cells and opens a reference count
 * for it; marking and unmarking regions moves that count, and a stroke is reported when its first
 * marked cell comes or its last one goes. Queries hand out pointers into the cell array, and the
 * marked regions are keyed by the same pointers, so both last only until the grid is initialised
 * again.
 */
#include "render/gesture/grid_model.h"

#include "core/datamodel/rectangle_info.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "core/log/logger.h"
#include "render/gesture/eraser_reach.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace VLRender {
namespace {

constexpr float kRegionBorder[4] = {1.0f, 0.0f, 0.0f, 0.3f};
constexpr float kRegionFill[4] = {1.0f, 1.0f, 0.0f, 0.4f};

// The cells [first, end) an interval covers along an axis of `count` cells of `size`: none for
// one beyond the grid or not a number (strokes come from other participants).
std::pair<int, int> cellSpan(float from, float to, float size, int count) {
    // With cells of 100, the interval 250 to 410 gives first 2 and end 5, so cells 2, 3 and 4. One
    // ending exactly at 400 stops before cell 4.
    const float first = std::floor(from / size);
    const float end = std::ceil(to / size);
    // Written as negated comparisons because a NaN fails both, and so lands in the empty span.
    if (!(first < static_cast<float>(count)) || !(end > 0.0f)) return {0, 0};
    // Limits are applied while the values are still floats: converting one outside the range of
    // int is undefined.
    return {first > 0.0f ? static_cast<int>(first) : 0,
            end < static_cast<float>(count) ? static_cast<int>(end) : count};
}

// How many cell-long pieces a segment of that length is filed in: a segment longer than the
// grid's cells along both axes crosses no more of them.
int piecesOf(float length, float step, int cellsAcross) {
    // A length of 250 with a step of 100 makes 3 pieces; zero and NaN make 1, and an infinite
    // length the cap.
    const float wanted = std::ceil(length / step);
    if (!(wanted > 1.0f)) return 1;
    return wanted < static_cast<float>(cellsAcross) ? static_cast<int>(wanted) : cellsAcross;
}

// Files the id in its place among the cell's sorted ids, unless it is there already: consecutive
// pieces of a stroke mostly land in the cell the piece before landed in.
void fileIn(std::vector<VLCore::Guid>& ids, const VLCore::Guid& id) {
    // The order kept here is what lets removeStroke find an id by binary search.
    const auto place = std::lower_bound(ids.begin(), ids.end(), id);
    if (place == ids.end() || *place != id) ids.insert(place, id);
}

std::shared_ptr<VLCore::Log::Logger> boardLogger() {
    const auto board = VLCore::getChannelBoard();
    return board ? board->getLogger() : nullptr;
}

}  // namespace

// Rebuilds the grid with empty cells, so strokes have to be added again afterwards to be found.
// The marked regions go first, since their keys point into the array being replaced.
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
            // Cells lie row by row: with 4 columns, row 2, column 1 is index 9. forEachCell relies
            // on the same formula.
            Cell& cell = m_cells[static_cast<size_t>(c + r * columns)];
            cell.row = r;
            cell.column = c;
        }
    m_partitioned = true;
    return true;
}

// One cell takes everything: while the grid is not partitioned, forEachCell visits cell 0 whatever
// the rectangle.
void GridModel::initDefault() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_regionCells.clear();
    m_cells.assign(1, Cell());
    m_columns = m_rows = 1;
    m_partitioned = false;
}

// Takes no lock itself, because addStroke calls it with the mutex held and that mutex is not
// recursive. Before either init there are no cells and nothing is visited.
template <typename Visit>
void GridModel::forEachCell(const VLCore::Rect& rect, Visit visit) const {
    if (m_cells.empty()) return;
    if (!m_partitioned) return visit(size_t(0));
    const auto [firstColumn, endColumn] =
        cellSpan(rect.left(), rect.right(), m_cellWidth, m_columns);
    const auto [firstRow, endRow] = cellSpan(rect.top(), rect.bottom(), m_cellHeight, m_rows);
    for (int r = firstRow; r < endRow; ++r)
        for (int c = firstColumn; c < endColumn; ++c) visit(static_cast<size_t>(c + r * m_columns));
}

// Locks the grid first and the stroke second, and holds both while the points are read.
void GridModel::addStroke(const std::shared_ptr<VLCore::DataModel::Stroke>& stroke) {
    if (!stroke) return;
    std::lock_guard<std::mutex> guard(m_mutex);
    stroke->lock();
    const VLCore::Guid id = stroke->getId();
    // Leaves an existing count alone when a stroke is added again, and registers a stroke even if
    // its ink falls in no cell.
    m_refCounts.emplace(id, 0);
    const auto& points = stroke->getPoints();
    const float thickness = stroke->getPenStyle().getStrokeThickness();
    // A long segment is filed piece by piece, each piece no longer than a cell, so that it lands
    // in the cells it crosses rather than in all of its bounding box.
    const float step = m_partitioned ? std::min(m_cellWidth, m_cellHeight) : 0.0f;
    // Segments are widened by the ink's half width, as in the eraser's test, so both agree on
    // where a stroke lies.
    Gesture::forEachInkSegment(
        points, thickness, [&](Gesture::BoardPoint a, Gesture::BoardPoint b, float reach) {
            const float length = std::hypot(b.x - a.x, b.y - a.y);
            // From (0,0) to (300,400) with cells of 100 the length is 500, giving 5 pieces of 60
            // by 80. They follow the diagonal, where the whole bounding box would take in 12
            // cells.
            const int pieces = step > 0.0f ? piecesOf(length, step, m_columns + m_rows) : 1;
            for (int piece = 0; piece < pieces; ++piece) {
                const float t0 = static_cast<float>(piece) / static_cast<float>(pieces);
                const float t1 = static_cast<float>(piece + 1) / static_cast<float>(pieces);
                const float x0 = a.x + (b.x - a.x) * t0;
                const float y0 = a.y + (b.y - a.y) * t0;
                const float x1 = a.x + (b.x - a.x) * t1;
                const float y1 = a.y + (b.y - a.y) * t1;
                const VLCore::Rect covered(std::min(x0, x1) - reach, std::min(y0, y1) - reach,
                                           std::fabs(x1 - x0) + 2 * reach,
                                           std::fabs(y1 - y0) + 2 * reach);
                forEachCell(covered, [&](size_t index) { fileIn(m_cells[index].strokeIds, id); });
            }
            // True would end the walk after the first segment.
            return false;
        });
    stroke->unlock();
}

// Nothing records which cells a stroke was filed in, so every cell is searched.
void GridModel::removeStroke(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_refCounts.erase(id);
    for (Cell& cell : m_cells) {
        auto& ids = cell.strokeIds;
        const auto found = std::lower_bound(ids.begin(), ids.end(), id);
        // The search yields the place the id would take, which may hold another id.
        if (found != ids.end() && *found == id) ids.erase(found);
    }
}

bool GridModel::isIndexed(const VLCore::Guid& id) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_refCounts.count(id) > 0;
}

// Appends to the list without clearing it, and returns only the number added by this call.
int GridModel::cellsForRect(const VLCore::Rect& rect, std::vector<const Cell*>& out) const {
    int count = 0;
    forEachCell(rect, [&](size_t index) {
        out.push_back(&m_cells[index]);
        ++count;
    });
    return count;
}

// Returns a copy, so that callers can walk the ids without the lock and call raiseRef or lowerRef,
// which take it, on the way.
std::vector<VLCore::Guid> GridModel::strokeIdsOf(const Cell& cell) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return cell.strokeIds;
}

// Marks the cells under the rectangle and appends the strokes that had no marked cell before. For
// a stroke in cells A and B, marking A raises its count to 1 and reports it, marking B raises it
// to 2 and does not.
int GridModel::addRegion(const VLCore::Rect& rect, std::vector<VLCore::Guid>& out) {
    const auto logger = boardLogger();
    std::vector<const Cell*> cells;
    cellsForRect(rect, cells);
    const size_t before = out.size();
    for (const Cell* cell : cells) {
        if (logger) logger->info("add cell:%dx%d", cell->row, cell->column);
        // A cell counts once however often it is marked; otherwise one removal could not undo it.
        if (m_regionCells.count(cell)) continue;
        const int cw = static_cast<int>(m_cellWidth);
        const int ch = static_cast<int>(m_cellHeight);
        // The highlight is inset by one unit on each side: column 2 of width 100 spans 201 to 299.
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

// The reverse of addRegion: cells not marked are passed over, and a stroke is appended when its
// count comes down to 0, so one still under another marked cell is not reported.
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

// Returns the new count, or -1 for an id that is not indexed, which addRegion therefore does not
// report.
int GridModel::raiseRef(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_refCounts.find(id);
    return found == m_refCounts.end() ? -1 : ++found->second;
}

int GridModel::lowerRef(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_refCounts.find(id);
    if (found == m_refCounts.end()) return -1;
    // The count stops at 0, also after resetRef has cleared it while cells were still marked.
    if (found->second > 0) --found->second;
    return found->second;
}

// Tells an indexed stroke with no references (0) from an unknown one (-1).
int GridModel::getRefCount(const VLCore::Guid& id) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_refCounts.find(id);
    return found == m_refCounts.end() ? -1 : found->second;
}

void GridModel::decrementRef(const VLCore::Guid& id) {
    lowerRef(id);
}

// Clears the count but keeps the entry, so the stroke stays indexed and filed in its cells.
void GridModel::resetRef(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_refCounts.find(id);
    if (found != m_refCounts.end()) found->second = 0;
}

}  // namespace VLRender
