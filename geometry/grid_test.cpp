// Tests of the voxel grid: derived values, the cell range of a primitive,
// the chains, and the refill with the obstacles.
#include "geometry/grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "light/test_light_scene.h"
#include "tests/reference/cell_chains.h"

namespace lumvera {

namespace {

class GridTest : public testing::Test {
 protected:
  // Routes the scene's messages into log, so tests can read what was said.
  void SetUp() override { scene.messages = LogTo(log); }
  void Make(int nx, int ny, int nz, float sx, float sy, float sz, float px = 0, float py = 0,
            float pz = 0) {
    // Starts from a zeroed grid and prepares it. OpenGrid is needed too: without it ready stays
    // false, and AddToGrid would grow only the box and sphere and enter nothing.
    grid = {};
    grid.grid_size[0] = nx;
    grid.grid_size[1] = ny;
    grid.grid_size[2] = nz;
    grid.domain_size[0] = sx;
    grid.domain_size[1] = sy;
    grid.domain_size[2] = sz;
    grid.position[0] = px;
    grid.position[1] = py;
    grid.position[2] = pz;
    PrepareGrid(grid);
    OpenGrid(grid);
    ResetPrimitiveList(scene.file_primitives);
    ResetPrimitiveList(scene.field_primitives);
  }
  // A triangle spanning x0..x1 on x, inside 0.2..0.8 on y and z.
  Primitive* Triangle(PrimitiveList& list, float x0, float x1) {
    // The box spans x0..x1 on x and 0.2..0.8 on y and z. The margin and ceiling in CellRange then
    // decide the cells.
    const float v[9] = {x0, 0.2f, 0.2f, x1, 0.5f, 0.5f, x0, 0.8f, 0.8f};
    AddPrimitive(settings, scene.messages, PRIM_TRIANGLE, 9, list, v);
    return LastPrimitive(list);
  }
  void Enter(Primitive* prim) { AddToGrid(settings, scene.messages, grid, prim); }
  // The grid's chains as they stand now.
  const CellChains& Chains() {
    // Rebuilt from the grid's entries on each call, so the chains include every primitive entered
    // so far.
    BuildCellChains(grid, chains);
    return chains;
  }
  // Cells along x whose chain holds prim.
  std::vector<int> CellsHolding(const Primitive* prim) {
    std::vector<int> cells;
    // Chains() is called again for every cell visited. Cells are returned in ascending index
    // order, which is why the expected vectors are sorted.
    for (std::int64_t i = 0; i < GridCellCount(grid); i++)
      for (LeafItem* item = Chains().cells[i]; item; item = item->next)
        if (item->prim == prim) cells.push_back(static_cast<int>(i));
    return cells;
  }

  MessageLog log;
  LightScene scene;
  // References into scene, so the fixture and the scene share one settings, grid and pair of
  // lists.
  FieldSettings& settings = scene.settings;
  Grid& grid = scene.grid;
  PrimitiveList& field_primitives = scene.field_primitives;
  PrimitiveList& file_primitives = scene.file_primitives;
  CellChains chains;
};

TEST_F(GridTest, PrepareDerivesTheFields) {
  // With domain 8, 3, 10 over 4, 2, 5 cells, half_cell is 8*0.5/4 = 1, 3*0.5/2 = 0.75 and 10*0.5/5
  // = 1, and max_length is (8+3+10)*2 = 42. bbox_min is position + domain and bbox_max is
  // position, an inverted box.
  Make(4, 2, 5, 8, 3, 10, -1, 2, 0.5f);
  EXPECT_EQ(grid.strides[0], 1);
  EXPECT_EQ(grid.strides[1], 4);
  EXPECT_EQ(grid.strides[2], 8);
  EXPECT_FLOAT_EQ(grid.half_cell[0], 1.0f);
  EXPECT_FLOAT_EQ(grid.half_cell[1], 0.75f);
  EXPECT_FLOAT_EQ(grid.half_cell[2], 1.0f);
  EXPECT_DOUBLE_EQ(grid.cell_size[0], 2.0);
  EXPECT_DOUBLE_EQ(grid.cell_size[1], 1.5);
  EXPECT_DOUBLE_EQ(grid.cell_size[2], 2.0);
  EXPECT_FLOAT_EQ(grid.max_length, 42.0f);
  const float bbox_min[3] = {7, 5, 10.5f};
  const float bbox_max[3] = {-1, 2, 0.5f};
  for (int c = 0; c < 3; c++) {
    EXPECT_EQ(grid.bbox_min[c], bbox_min[c]);
    EXPECT_EQ(grid.bbox_max[c], bbox_max[c]);
    EXPECT_EQ(grid.sphere_center[c], 0.0f);
  }
  EXPECT_EQ(grid.sphere_radius, -1.0f);
  EXPECT_EQ(GridCellCount(grid), 40);
  // 4*2*5 = 40 cells, all empty since nothing has been entered.
  for (int i = 0; i < 40; i++) EXPECT_EQ(Chains().cells[i], nullptr);
}

TEST_F(GridTest, RangeOfCellsOnX) {
  struct Case {
    float x0;
    float x1;
    std::vector<int> cells;
  };
  // With 10 cells over 0..10 each cell is 1 wide. Traced for 2.2..2.8: low = floor(2.1999) = 2,
  // high = ceil(2.8001) = 3. For 9.5..15, ceil(15.0001) = 16 is clamped to 9.
  const Case cases[] = {
      {2.2f, 2.8f, {2, 3}},
      {0.0f, 10.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {2.5f, 3.0f, {2, 3, 4}},  // high = ceiling(3.0001) = 4
      {-5.0f, 0.5f, {0, 1}},
      {9.5f, 15.0f, {9}},
      {10.5f, 12.0f, {}},  // wholly above: low 10 > high 9
      // Below the domain the inclusive ceiling still reaches cell 0 from up to
      // one cell away; further below, high = -1 < low = 0.
      {-3.0f, -1.0f, {0}},
      {-3.0f, -1.5f, {}},
  };
  // All cases share one grid. CellsHolding looks only for the newest primitive, so earlier entries
  // don't change the result.
  Make(10, 1, 1, 10, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << " to " << c.x1);
    Primitive* prim = Triangle(field_primitives, c.x0, c.x1);
    Enter(prim);
    EXPECT_EQ(CellsHolding(prim), c.cells);
  }
}

TEST_F(GridTest, PrimitiveBeyondTheDomainGrowsTheSummaries) {
  Make(10, 1, 1, 10, 1, 1);
  Primitive* inside = Triangle(field_primitives, 2.2f, 2.8f);
  Enter(inside);
  // After one primitive the box is exactly its box.
  const float first_min[3] = {2.2f, 0.2f, 0.2f};
  const float first_max[3] = {2.8f, 0.8f, 0.8f};
  for (int c = 0; c < 3; c++) {
    EXPECT_EQ(grid.bbox_min[c], first_min[c]);
    EXPECT_EQ(grid.bbox_max[c], first_max[c]);
  }
  // Kept to show that the sphere grows with a primitive outside the domain.
  const float radius = grid.sphere_radius;

  // On x, low = floor(10.9999) = 10 and high = ceil(12.0001) = 13, which is clamped to 9. That
  // makes the empty range 10-9 that the log shows.
  Primitive* beyond = Triangle(field_primitives, 11.0f, 12.0f);
  settings.verbose = 1;
  // Cleared so the log holds only what this one entry says.
  log.clear();
  Enter(beyond);
  const std::string out = LogText(log);
  // The warnings as warnings, the rest for verbose eyes only.
  EXPECT_EQ(LogText(log, MessageLevel::WARNING),
            "WARNING! 1-th coordinate of 1-th vertex is  above the grid interval!\n"
            "WARNING! 1-th coordinate of 2-th vertex is  above the grid interval!\n"
            "WARNING! 1-th coordinate of 3-th vertex is  above the grid interval!\n");
  // Position 0: the warnings come first, before the verbose box and range lines.
  EXPECT_EQ(out.find("WARNING! 1-th coordinate of 1-th vertex is  above the grid interval!\n"
                     "WARNING! 1-th coordinate of 2-th vertex is  above the grid interval!\n"
                     "WARNING! 1-th coordinate of 3-th vertex is  above the grid interval!\n"),
            0u)
      << out;
  EXPECT_NE(out.find("Primitive bbox: (11,0.2,0.2) to (12,0.8,0.8)\n"
                     "Primitive range: x:10-9; y:0-0; z:0-0\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(CellsHolding(beyond).empty());
  // The box grows to x = 12 even though no cell takes the primitive.
  EXPECT_EQ(grid.bbox_min[0], 2.2f);
  EXPECT_EQ(grid.bbox_max[0], 12.0f);
  EXPECT_GT(grid.sphere_radius, radius);
}

TEST_F(GridTest, SingleCellTakesEveryTouchingPrimitive) {
  // One cell, 2 wide. For b, (-1 - 0.0001)/2 floors below 0 and becomes 0, and ceil((0 +
  // 0.0001)/2) = 1 is clamped to 0, so touching the face is enough.
  Make(1, 1, 1, 2, 2, 2);
  Primitive* a = Triangle(field_primitives, 0.1f, 0.2f);
  Primitive* b = Triangle(field_primitives, -1.0f, 0.0f);  // touches the lower face
  Primitive* c = Triangle(field_primitives, 1.0f, 3.0f);
  for (Primitive* p : {a, b, c}) {
    Enter(p);
    EXPECT_EQ(CellsHolding(p), std::vector<int>{0});
  }
}

TEST_F(GridTest, NewestItemStandsFirstInEveryCell) {
  Make(3, 3, 3, 3, 3, 3);
  // The box is 0..3 on every axis: low floors to -1, which becomes 0, and high = ceil(3.0001) = 4
  // is clamped to 2, so all 27 cells take it.
  const float big[9] = {0, 0, 0, 3, 0, 3, 0, 3, 3};
  AddPrimitive(settings, scene.messages, PRIM_TRIANGLE, 9, field_primitives, big);
  Primitive* first = LastPrimitive(field_primitives);
  AddPrimitive(settings, scene.messages, PRIM_TRIANGLE, 9, field_primitives, big);
  Primitive* second = LastPrimitive(field_primitives);
  Enter(first);
  Enter(second);
  Chains();
  for (int i = 0; i < 27; i++) {
    ASSERT_NE(chains.cells[i], nullptr);
    // The primitive entered last heads each chain.
    EXPECT_EQ(chains.cells[i]->prim, second);
    ASSERT_NE(chains.cells[i]->next, nullptr);
    EXPECT_EQ(chains.cells[i]->next->prim, first);
    EXPECT_EQ(chains.cells[i]->next->next, nullptr);
  }
  // The cell index is x + y*nx + z*nx*ny.
  const float small[9] = {2.1f, 0.1f, 1.1f, 2.9f, 0.5f, 1.1f, 2.1f, 0.9f, 1.9f};
  // x 2.1..2.9 gives cell 2 only, y 0.1..0.9 gives rows 0 and 1 (offsets 0 and 3), and z 1.1..1.9
  // gives layers 1 and 2 (offsets 9 and 18).
  AddPrimitive(settings, scene.messages, PRIM_TRIANGLE, 9, field_primitives, small);
  Primitive* third = LastPrimitive(field_primitives);
  Enter(third);
  EXPECT_EQ(CellsHolding(third), (std::vector<int>{2 + 0 + 9, 2 + 3 + 9, 2 + 0 + 18, 2 + 3 + 18}));
}

TEST_F(GridTest, FillGridEntersTheObstaclesAgain) {
  Make(10, 1, 1, 10, 1, 1);
  Primitive* a = Triangle(file_primitives, 1.2f, 1.8f);
  Primitive* b = Triangle(file_primitives, 1.3f, 1.7f);
  Primitive* field = Triangle(field_primitives, 1.4f, 1.6f);
  // Entered before OpenGrid, which empties the entries, so it must not survive the refill.
  Enter(field);
  // As at a rebuild: a fresh cell array, then the file's primitives in order.
  OpenGrid(grid);
  settings.verbose = 1;
  log.clear();
  FillGrid(settings, scene.messages, grid, file_primitives);
  EXPECT_TRUE(AllAt(log, MessageLevel::PROGRESS));
  const std::string out = LogText(log);
  // rfind with position 0 matches only a prefix, so this checks how the log starts. 13 is the
  // length of "Grid filled.\n".
  EXPECT_EQ(out.rfind("Start filling the grid.\n", 0), 0u);
  EXPECT_EQ(out.substr(out.size() - 13), "Grid filled.\n");
  Chains();
  // Both a (1.2..1.8) and b reach cells 1 and 2. b was entered after a, so it stands first.
  for (int x : {1, 2}) {
    ASSERT_NE(chains.cells[x], nullptr);
    EXPECT_EQ(chains.cells[x]->prim, b);
    ASSERT_NE(chains.cells[x]->next, nullptr);
    EXPECT_EQ(chains.cells[x]->next->prim, a);
    EXPECT_EQ(chains.cells[x]->next->next, nullptr);
  }
  // FillGrid enters only the list it is given, and the earlier entry was cleared.
  EXPECT_TRUE(CellsHolding(field).empty());
}

}  // namespace

}  // namespace lumvera
