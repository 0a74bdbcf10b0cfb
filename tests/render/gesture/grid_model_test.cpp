/*
 * Checks how a grid files strokes by the cells they cross and counts how many cells of a moving
 * region hold a given stroke. Strokes are indexed first; a region added over cells then reports
 * the strokes it newly matches, and removing it reports those that no remaining region cell holds.
 * The grid keeps the region's cells and the counts between calls, so the steps within a test build
 * on one another. Cells are compared as row and column pairs, strokes by id.
 */
#include "render/gesture/grid_model.h"

#include "core/datamodel/stroke.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using VLCore::Rect;
using VLCore::DataModel::Stroke;
using VLCore::DataModel::StylusPoint;
using VLRender::GridModel;

namespace {

// The stroke gets its own new id because the grid is later asked about it, and told to remove it,
// by id alone.
std::shared_ptr<Stroke> strokeThrough(std::initializer_list<std::pair<float, float>> points) {
    auto stroke = std::make_shared<Stroke>();
    stroke->setId(VLCore::newGuid());
    for (const auto& p : points) stroke->addPoint(StylusPoint(p.first, p.second, 0.5f), false);
    return stroke;
}

// The positions stay in the order the grid returned them, so a comparison with the result checks
// the order of the cells too.
std::vector<std::pair<int, int>> cellsOf(const GridModel& grid, const Rect& rect) {
    std::vector<const GridModel::Cell*> cells;
    grid.cellsForRect(rect, cells);
    std::vector<std::pair<int, int>> positions;
    for (const auto* cell : cells) positions.emplace_back(cell->row, cell->column);
    return positions;
}

// Counting the id, rather than asking whether it is present, also catches a stroke listed twice in
// one cell.
long timesFiled(const GridModel& grid, const GridModel::Cell& cell, const VLCore::Guid& id) {
    const auto ids = grid.strokeIdsOf(cell);
    return std::count(ids.begin(), ids.end(), id);
}

}  // namespace

TEST(GridModel, PageGridCellsAndTheCellsUnderASquare) {
    GridModel grid;
    // Integer division gives 2048 / 100 + 1 = 21 columns and 1280 / 100 + 1 = 13 rows. The cells
    // stretch to fill the page exactly: 2048 / 21 is about 97.52 and 1280 / 13 about 98.46.
    grid.init(2048, 1280, 2048 / 100 + 1, 1280 / 100 + 1);
    EXPECT_EQ(grid.getColumns(), 21);
    EXPECT_EQ(grid.getRows(), 13);
    EXPECT_NEAR(grid.getCellWidth(), 97.52f, 0.01f);
    EXPECT_NEAR(grid.getCellHeight(), 98.46f, 0.01f);

    // The square runs from -22 to 42 on both axes, so the part on the page lies within the first
    // cell.
    EXPECT_EQ(cellsOf(grid, Rect(-22, -22, 64, 64)), (std::vector<std::pair<int, int>>{{0, 0}}))
        << "clipped at 0";
    // From 80 to 144 the square crosses the column border at 97.52 and the row border at 98.46,
    // which gives two rows of two cells.
    EXPECT_EQ(cellsOf(grid, Rect(80, 80, 64, 64)),
              (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}))
        << "row by row";
    // The square starts in the last column and row and runs past the page to 2104 and 1334, which
    // must not produce indexes beyond 20 and 12.
    EXPECT_EQ(cellsOf(grid, Rect(2040, 1270, 64, 64)), (std::vector<std::pair<int, int>>{{12, 20}}))
        << "clipped at the far edges";
}

TEST(GridModel, StrokesAreFiledInTheCellsTheyCrossAndRemovedFromAll) {
    GridModel grid;
    grid.init(2048, 1280, 21, 13);
    // Between its last two samples the ink crosses the row's other cells, off the grid at last.
    const auto stroke = strokeThrough({{10, 10}, {20, 10}, {150, 10}, {3000, 10}});
    grid.addStroke(stroke);
    std::vector<const GridModel::Cell*> cells;
    // A strip 50 high stays in the first row, whose cells are about 98 high, and its full width
    // takes in the 21 columns.
    grid.cellsForRect(Rect(0, 0, 2048, 50), cells);
    ASSERT_EQ(cells.size(), 21u);
    for (const GridModel::Cell* cell : cells)
        EXPECT_EQ(timesFiled(grid, *cell, stroke->getId()), 1) << cell->column;
    std::vector<const GridModel::Cell*> below;
    // From 110 to 160 the strip lies wholly in the second row, so ink at y 10 must have left
    // nothing there.
    grid.cellsForRect(Rect(0, 110, 2048, 50), below);
    for (const GridModel::Cell* cell : below)
        EXPECT_TRUE(grid.strokeIdsOf(*cell).empty()) << cell->column;
    EXPECT_TRUE(grid.isIndexed(stroke->getId()));

    grid.removeStroke(stroke->getId());
    EXPECT_TRUE(grid.strokeIdsOf(*cells[0]).empty());
    EXPECT_FALSE(grid.isIndexed(stroke->getId()));
}

// A stroke whose segments fall in one cell again and again, and that is indexed twice, is listed
// there once: a region passing over the cell counts it once.
TEST(GridModel, ACellListsEachStrokeOnceInOrderAndKeepsTheOthersWhenOneGoes) {
    GridModel grid;
    grid.init(2048, 1280, 21, 13);
    // No coordinate goes above 80, so the whole stroke stays in the first cell although it has
    // four segments.
    const auto wiggle = strokeThrough({{10, 10}, {60, 60}, {15, 20}, {70, 30}, {20, 80}});
    const auto dot = strokeThrough({{50, 50}});
    const auto other = strokeThrough({{40, 60}});
    grid.addStroke(wiggle);
    grid.addStroke(dot);
    grid.addStroke(wiggle);
    grid.addStroke(other);
    // The cell is expected to list ids in sorted order, not in the order the strokes were added.
    // The expected list is sorted the same way, and the removals below go by position in it,
    // whichever strokes those are.
    std::vector<VLCore::Guid> ids = {wiggle->getId(), dot->getId(), other->getId()};
    std::sort(ids.begin(), ids.end());
    std::vector<const GridModel::Cell*> cells;
    grid.cellsForRect(Rect(0, 0, 1, 1), cells);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(grid.strokeIdsOf(*cells[0]), ids);

    // The middle id goes first, so that a neighbour on either side has to survive. After the
    // erase, ids[1] is the former last one, which is then removed twice.
    grid.removeStroke(ids[1]);
    ids.erase(ids.begin() + 1);
    EXPECT_EQ(grid.strokeIdsOf(*cells[0]), ids) << "the others stay, in order";
    grid.removeStroke(ids[1]);
    grid.removeStroke(ids[1]);
    ids.pop_back();
    EXPECT_EQ(grid.strokeIdsOf(*cells[0]), ids) << "removing again changes nothing";

    std::vector<VLCore::Guid> matched;
    // The region covers just the first cell, where one stroke is left, so one match is returned
    // and its count is 1.
    EXPECT_EQ(grid.addRegion(Rect(0, 0, 50, 50), matched), 1);
    EXPECT_EQ(matched, ids);
    EXPECT_EQ(grid.getRefCount(ids[0]), 1);
}

TEST(GridModel, SingleCellGridHoldsEverything) {
    GridModel grid;
    grid.initDefault();
    // The point lies far outside any page and the query at 5000 does too, yet both end up in the
    // single cell 0x0.
    const auto far = strokeThrough({{-500, 9000}});
    grid.addStroke(far);
    EXPECT_EQ(cellsOf(grid, Rect(5000, 5000, 1, 1)), (std::vector<std::pair<int, int>>{{0, 0}}));
    std::vector<const GridModel::Cell*> cells;
    grid.cellsForRect(Rect(0, 0, 1, 1), cells);
    EXPECT_EQ(timesFiled(grid, *cells[0], far->getId()), 1);
}

// The region test also reads log lines through logged(), so it needs the engine fixture, while the
// other grid tests run without one.
class GridRegion : public VLTest::EngineFixture {};

// A region moving over a page grid: each step names the strokes it newly matches or lets go.
TEST_F(GridRegion, MatchesStrokesOnceAndLetsThemGoWhenNoRegionCellHoldsThem) {
    GridModel grid;
    grid.init(2048, 1280, 21, 13);
    const auto across = strokeThrough({{10, 10}, {150, 10}});  // cells 0x0 and 0x1
    const auto corner = strokeThrough({{20, 20}});             // cell 0x0 only
    grid.addStroke(across);
    grid.addStroke(corner);
    const VLCore::Guid a = across->getId(), c = corner->getId();
    // One cell matches both strokes in the first step, and they are expected in id order, so the
    // pair is sorted instead of relying on the order of adding.
    std::vector<VLCore::Guid> sortedPair = {a, c};
    std::sort(sortedPair.begin(), sortedPair.end());

    // The steps share one grid and must run in this order. A stroke's count is the number of
    // region cells that hold it: the one across two cells goes 1, 1, 2, 1, 1, 0, and it is
    // reported only when the count leaves or reaches 0.
    const struct {
        const char* what;
        bool add;
        Rect rect;
        std::vector<VLCore::Guid> reported;
        int acrossCount;
        int cornerCount;
    } steps[] = {
        {"first cell matches both", true, Rect(0, 0, 50, 50), sortedPair, 1, 1},
        {"a cell already in the region counts nothing", true, Rect(0, 0, 50, 50), {}, 1, 1},
        {"a second cell of the same stroke is no new match", true, Rect(100, 0, 50, 50), {}, 2, 1},
        {"leaving the first cell lets go of the stroke only there",
         false,
         Rect(0, 0, 50, 50),
         {c},
         1,
         0},
        {"leaving a cell not in the region does nothing", false, Rect(0, 0, 50, 50), {}, 1, 0},
        {"leaving the last cell lets go of the other", false, Rect(100, 0, 50, 50), {a}, 0, 0},
    };
    for (const auto& step : steps) {
        // A new list for each step, so that it holds just the ids this step reports.
        std::vector<VLCore::Guid> out;
        const int count =
            step.add ? grid.addRegion(step.rect, out) : grid.removeRegion(step.rect, out);
        EXPECT_EQ(out, step.reported) << step.what;
        EXPECT_EQ(count, static_cast<int>(step.reported.size())) << step.what;
        EXPECT_EQ(grid.getRefCount(a), step.acrossCount) << step.what;
        EXPECT_EQ(grid.getRefCount(c), step.cornerCount) << step.what;
    }
    EXPECT_TRUE(logged("add cell:0x0"));
    // A cell of 97.52 by 98.46 truncates to 97 by 98, and one less on the far side gives 96 and
    // 97.
    EXPECT_TRUE(logged("rect:1:1 96:97 for 0x0")) << "inset by one within the truncated cell";
    // The 2 is the count after the third step, when the second cell also held the stroke.
    EXPECT_TRUE(logged("found stroke:" + a.str() + " that alreay referenced:2"));
    EXPECT_TRUE(logged("remove cell:0x1"));
}

TEST(GridModel, ReferenceCountsStayAtZeroOrAboveAndUnknownStrokesHaveNone) {
    GridModel grid;
    grid.init(2048, 1280, 21, 13);
    const auto stroke = strokeThrough({{10, 10}});
    grid.addStroke(stroke);
    std::vector<VLCore::Guid> out;
    grid.addRegion(Rect(0, 0, 10, 10), out);
    EXPECT_EQ(grid.getRefCount(stroke->getId()), 1);
    // The count is 1, so the first call brings it to 0 and the second must not take it to -1, the
    // answer for an unknown stroke.
    grid.decrementRef(stroke->getId());
    grid.decrementRef(stroke->getId());
    EXPECT_EQ(grid.getRefCount(stroke->getId()), 0);
    grid.addStroke(stroke);
    EXPECT_EQ(grid.getRefCount(stroke->getId()), 0) << "indexing again keeps the count";
    // A width of 200 takes in the first three columns. The two new cells do not hold the stroke,
    // and the first was never taken out of the region.
    grid.addRegion(Rect(0, 0, 200, 10), out);
    EXPECT_EQ(grid.getRefCount(stroke->getId()), 0) << "its cell is already in the region";
    // The cell leaves the region and comes back so that adding it is not skipped as a repeat;
    // resetRef must then leave 0.
    grid.removeRegion(Rect(0, 0, 10, 10), out);
    grid.addRegion(Rect(0, 0, 10, 10), out);
    grid.resetRef(stroke->getId());
    EXPECT_EQ(grid.getRefCount(stroke->getId()), 0);

    // An id that is not indexed answers -1, and neither resetting nor decrementing it may create
    // an entry that would answer 0.
    const VLCore::Guid unknown = VLCore::newGuid();
    EXPECT_EQ(grid.getRefCount(unknown), -1);
    grid.resetRef(unknown);
    grid.decrementRef(unknown);
    EXPECT_EQ(grid.getRefCount(unknown), -1);
    grid.removeStroke(stroke->getId());
    EXPECT_EQ(grid.getRefCount(stroke->getId()), -1);
}
