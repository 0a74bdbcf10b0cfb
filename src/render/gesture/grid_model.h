#pragma once

#include "core/guid.h"
#include "core/rect.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace VLCore::DataModel {
class RectangleInfo;
class Stroke;
}  // namespace VLCore::DataModel

namespace VLRender {

// A spatial index of a markable view's strokes: the view's area cut into cells, each listing
// the strokes passing through it, so that the eraser tests only the strokes under it. Strokes
// are indexed and removed on the executor thread while the GUI thread erases: cells and counts
// change and are read under the mutex.
class GridModel {
public:
    struct Cell {
        // Sorted, each id once: a tree's node per stroke and cell weighs four times the id, and a
        // page's cells list every stroke at least once.
        std::vector<VLCore::Guid> strokeIds;
        int row = 0;
        int column = 0;
    };

    virtual ~GridModel() = default;

    // Cells of width / columns by height / rows; always true.
    bool init(int width, int height, int columns, int rows);
    // One cell for everything (a widget's annotations).
    void initDefault();

    // Files the stroke in every cell its ink passes through, between the samples as well.
    void addStroke(const std::shared_ptr<VLCore::DataModel::Stroke>& stroke);
    void removeStroke(const VLCore::Guid& id);
    // Appends the cells the rectangle covers, row by row; answers
    // how many it appended.
    int cellsForRect(const VLCore::Rect& rect, std::vector<const Cell*>& out) const;
    // The stroke ids of a cell in identifier order, copied under the lock.
    std::vector<VLCore::Guid> strokeIdsOf(const Cell& cell) const;

    // A region moving over the grid matches strokes incrementally: each stroke counts the region
    // cells it passes through. addRegion appends the strokes it matched first (count now 1),
    // removeRegion those it no longer touches (count back to 0); both answer how many.
    int addRegion(const VLCore::Rect& rect, std::vector<VLCore::Guid>& out);
    int removeRegion(const VLCore::Rect& rect, std::vector<VLCore::Guid>& out);
    // -1 for a stroke that is not indexed.
    int getRefCount(const VLCore::Guid& id) const;
    void decrementRef(const VLCore::Guid& id);
    void resetRef(const VLCore::Guid& id);

    int getColumns() const { return m_columns; }
    int getRows() const { return m_rows; }
    bool isIndexed(const VLCore::Guid& id) const;
    float getCellWidth() const { return m_cellWidth; }
    float getCellHeight() const { return m_cellHeight; }
    bool isPartitioned() const { return m_partitioned; }

private:
    // Visits the cells the rectangle covers, row by row: hot for every sample of a stroke.
    template <typename Visit>
    void forEachCell(const VLCore::Rect& rect, Visit visit) const;
    // Under the lock: -1 for an id that is not indexed.
    int raiseRef(const VLCore::Guid& id);
    int lowerRef(const VLCore::Guid& id);

    std::vector<Cell> m_cells;
    // Every indexed stroke, with how many region cells it passes through.
    std::map<VLCore::Guid, int> m_refCounts;
    std::map<const Cell*, std::shared_ptr<VLCore::DataModel::RectangleInfo>> m_regionCells;
    int m_width = 0;
    int m_height = 0;
    int m_columns = 0;
    int m_rows = 0;
    float m_cellWidth = 0.0f;
    float m_cellHeight = 0.0f;
    mutable std::mutex m_mutex;
    bool m_partitioned = true;
};

}  // namespace VLRender
