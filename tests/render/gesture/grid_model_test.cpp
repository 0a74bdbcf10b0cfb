#include "render/gesture/grid_model.h"

#include "core/datamodel/stroke.h"

#include <gtest/gtest.h>

using VLCore::Rect;
using VLCore::DataModel::Stroke;
using VLCore::DataModel::StylusPoint;
using VLRender::GridModel;

namespace {

std::shared_ptr<Stroke> strokeThrough(std::initializer_list<std::pair<float, float>> points) {
    auto stroke = std::make_shared<Stroke>();
    stroke->setId(VLCore::newGuid());
    for (const auto& p : points) stroke->addPoint(StylusPoint(p.first, p.second, 0.5f), false);
    return stroke;
}

std::vector<std::pair<int, int>> cellsOf(const GridModel& grid, const Rect& rect) {
    std::vector<const GridModel::Cell*> cells;
    grid.cellsForRect(rect, cells);
    std::vector<std::pair<int, int>> positions;
    for (const auto* cell : cells) positions.emplace_back(cell->row, cell->column);
    return positions;
}

}  // namespace

TEST(GridModel, PageGridCellsAndTheCellsUnderASquare) {
    GridModel grid;
    grid.init(2048, 1280, 2048 / 100 + 1, 1280 / 100 + 1);
    EXPECT_EQ(grid.getColumns(), 21);
    EXPECT_EQ(grid.getRows(), 13);
    EXPECT_NEAR(grid.getCellWidth(), 97.52f, 0.01f);
    EXPECT_NEAR(grid.getCellHeight(), 98.46f, 0.01f);

    EXPECT_EQ(cellsOf(grid, Rect(-22, -22, 64, 64)),
              (std::vector<std::pair<int, int>>{{0, 0}})) << "clipped at 0";
    EXPECT_EQ(cellsOf(grid, Rect(80, 80, 64, 64)),
              (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}})) << "row by row";
    EXPECT_EQ(cellsOf(grid, Rect(2040, 1270, 64, 64)),
              (std::vector<std::pair<int, int>>{{12, 20}})) << "clipped at the far edges";
}

TEST(GridModel, StrokesAreFiledInTheCellsTheyCrossAndRemovedFromAll) {
    GridModel grid;
    grid.init(2048, 1280, 21, 13);
    const auto stroke = strokeThrough({{10, 10}, {20, 10}, {150, 10}, {3000, 10}});
    grid.addStroke(stroke);
    std::vector<const GridModel::Cell*> cells;
    grid.cellsForRect(Rect(0, 0, 300, 50), cells);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(grid.strokeIdsOf(*cells[0]).count(stroke->getId()), 1u);
    EXPECT_EQ(grid.strokeIdsOf(*cells[1]).count(stroke->getId()), 1u);
    EXPECT_EQ(grid.strokeIdsOf(*cells[2]).count(stroke->getId()), 0u);
    EXPECT_TRUE(grid.isIndexed(stroke->getId()));

    grid.removeStroke(stroke->getId());
    EXPECT_TRUE(grid.strokeIdsOf(*cells[0]).empty());
    EXPECT_FALSE(grid.isIndexed(stroke->getId()));
}

TEST(GridModel, SingleCellGridHoldsEverything) {
    GridModel grid;
    grid.initDefault();
    const auto far = strokeThrough({{-500, 9000}});
    grid.addStroke(far);
    EXPECT_EQ(cellsOf(grid, Rect(5000, 5000, 1, 1)), (std::vector<std::pair<int, int>>{{0, 0}}));
    std::vector<const GridModel::Cell*> cells;
    grid.cellsForRect(Rect(0, 0, 1, 1), cells);
    EXPECT_EQ(grid.strokeIdsOf(*cells[0]).count(far->getId()), 1u);
}
