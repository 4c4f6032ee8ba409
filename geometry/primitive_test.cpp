// Tests of the primitive record and its block lists, and the bounding box and
// sphere.
#include "geometry/primitive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "geometry/grid.h"
#include "light/test_domain_fixture.h"
#include "tests/reference/cell_chains.h"

namespace lumvera {

namespace {

// Tests of adding primitives and of their boxes and spheres. Going by the expectations below, the
// inherited domain spans 0 to 10 on each axis in 1000 cells.
class PrimitiveTest : public TenCellDomainTest {
 protected:
  // Appends a primitive to one of the scene's lists with the scene's settings
  // and sink; 1 when it was stored.
  int Add(std::uint8_t type, int n, PrimitiveList& list, const float* values) {
    // AddPrimitive's status is turned into 1 or 0.
    return AddPrimitive(settings, scene.messages, type, n, list, values).ok() ? 1 : 0;
  }
  void Box(const Primitive& prim, float box[6]) {
    // Besides filling the box, this logs domain warnings, grows the grid's bounding sphere and
    // reports it when verbose.
    PrimitiveBox(settings, scene.messages, prim, box, grid);
  }
  PrimitiveList& field_primitives = scene.field_primitives;
  PrimitiveList& file_primitives = scene.file_primitives;
};

// A block holds 500 primitives. The 501st opens a second block with index 1, and the first
// primitive's address stays the same.
TEST_F(PrimitiveTest, BlocksOf500NeverMove) {
  const float v[9] = {1, 1, 1, 2, 1, 1, 1, 2, 1};
  ASSERT_EQ(Add(PRIM_TRIANGLE, 9, field_primitives, v), 1);
  const Primitive* first = &field_primitives.first->prims[0];
  // Adds 500 more, 501 in all.
  for (int i = 1; i < 501; i++) Add(PRIM_TRIANGLE, 9, field_primitives, v);
  EXPECT_EQ(field_primitives.first->count, 500);
  EXPECT_EQ(field_primitives.first->index, 0);
  ASSERT_NE(field_primitives.first->next, nullptr);
  EXPECT_EQ(field_primitives.current, field_primitives.first->next);
  EXPECT_EQ(field_primitives.current->index, 1);
  EXPECT_EQ(field_primitives.current->count, 1);
  EXPECT_EQ(field_primitives.current->next, nullptr);
  EXPECT_EQ(&field_primitives.first->prims[0], first);
  EXPECT_EQ(LastPrimitive(field_primitives), &field_primitives.current->prims[0]);

  Add(PRIM_TRIANGLE, 9, file_primitives, v);
  // The reset leaves a single empty block, and the other list is untouched.
  ResetPrimitiveList(field_primitives);
  EXPECT_EQ(field_primitives.first, field_primitives.current);
  EXPECT_EQ(field_primitives.first->count, 0);
  EXPECT_EQ(field_primitives.first->next, nullptr);
  EXPECT_EQ(file_primitives.first->count, 1);  // the other list stays
  ResetPrimitiveList(file_primitives);
  ResetPrimitiveList(field_primitives);
  EXPECT_EQ(file_primitives.first->count, 0);
}

// A rewound list is filled again in its own blocks, in order, before a new
// block is made.
TEST_F(PrimitiveTest, RewoundListsRefillTheirBlocks) {
  const float v[9] = {1, 1, 1, 2, 1, 1, 1, 2, 1};
  for (int i = 0; i < 501; i++) Add(PRIM_TRIANGLE, 9, field_primitives, v);
  PrimitiveBlock* first = field_primitives.first;
  PrimitiveBlock* second = first->next;
  // A rewind empties the list but keeps its blocks, so LastPrimitive has nothing to return.
  RewindPrimitiveList(field_primitives);
  EXPECT_EQ(LastPrimitive(field_primitives), nullptr);
  // 500 adds refill the first block and 2 go into the kept second one, so no third block is made.
  for (int i = 0; i < 502; i++) Add(PRIM_TRIANGLE, 9, field_primitives, v);
  EXPECT_EQ(field_primitives.first, first);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(field_primitives.current, second);
  EXPECT_EQ(second->count, 2);
  EXPECT_EQ(second->next, nullptr);
}

// The normal is the unit cross product of v1-v0 and v2-v0, and axis is its largest component. For
// "mostly y", (0,0,2)×(4,-3,0) = (6,8,0), of length 10, giving (0.6,0.8,0) and axis 1. On the
// diagonal's tie the axis is 2.
TEST_F(PrimitiveTest, NormalAxisAndInitialFields) {
  struct Case {
    const char* what;
    float v[9];
    float normal[3];
    int axis;
  };
  const Case cases[] = {
      {"xy plane", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1}, 2},
      {"xy plane reversed", {0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, -1}, 2},
      {"yz plane", {0, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, 0},
      {"zx plane", {0, 0, 0, 0, 0, 1, 1, 0, 0}, {0, 1, 0}, 1},
      {"mostly y", {0, 0, 0, 0, 0, 2, 4, -3, 0}, {0.6f, 0.8f, 0}, 1},
      {"diagonal", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.57735f, 0.57735f, 0.57735f}, 2},
      {"degenerate", {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Add(PRIM_TRIANGLE, 9, field_primitives, c.v);
    const Primitive& p = *LastPrimitive(field_primitives);
    EXPECT_EQ(p.type, PRIM_TRIANGLE);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(p.normal[k], c.normal[k], 1e-5f);
    // A degenerate triangle's axis carries no expectation, marked by -1.
    if (c.axis >= 0) {
      EXPECT_EQ(p.axis, c.axis);
    }
    for (int s = 0; s < MAX_SPECTRUM_SAMPLES; s++) EXPECT_EQ(p.intensity[s], 0.0f);
    // A new primitive gets zero intensity and the first material on both sides.
    EXPECT_EQ(p.materials[0], &settings.material_table[0]);
    EXPECT_EQ(p.materials[1], &settings.material_table[0]);
    for (int i = 0; i < 9; i++) EXPECT_EQ(p.vertices[i], c.v[i]);
  }
}

TEST_F(PrimitiveTest, VerboseListsTheNumbers) {
  settings.verbose = 1;
  const float v[9] = {0, 0, 0, 1.5f, 0, 0, 0, 1, 0};
  Add(PRIM_TRIANGLE, 9, field_primitives, v);
  EXPECT_TRUE(AllAt(log, MessageLevel::PROGRESS));
  // The echo is at progress level, and 1.5 is printed as is.
  EXPECT_EQ(LogText(log), " 9 parameter(s) read: 0 0 0 1.5 0 0 0 1 0\n");
}

// Thirteen floats are one more than a polygon's twelve. The call fails and stores nothing, and the
// status itself carries the message, since the sink is empty.
TEST_F(PrimitiveTest, TooManyFloatsFailWithTheirMessage) {
  const float v[13] = {};
  const Status status = AddPrimitive(settings, {}, PRIM_POLYGON, 13, field_primitives, v);
  EXPECT_EQ(status.message, "Not enough memory for 13 floats!");
  EXPECT_EQ(field_primitives.first->count, 0);  // nothing stored
}

TEST_F(PrimitiveTest, BoxOfAPrimitive) {
  // The box is the per-axis minimum then maximum: x 0 to 10, y 1 to 3, z 2 to 4.
  const float v[9] = {5, 1, 2, 10, 3, 2, 0, 2, 4};
  Add(PRIM_TRIANGLE, 9, field_primitives, v);
  float box[6];
  Box(*LastPrimitive(field_primitives), box);
  const float expected[6] = {0, 1, 2, 10, 3, 4};
  for (int i = 0; i < 6; i++) EXPECT_EQ(box[i], expected[i]);
}

TEST_F(PrimitiveTest, DomainWarnings) {
  struct Case {
    const char* what;
    float v[9];
    const char* messages;
  };
  // Coordinates that lie exactly on 0 or 10 pass. Warnings go vertex by vertex and then coordinate
  // by coordinate, counted from 1.
  const Case cases[] = {
      {"on both bounds", {0, 0, 0, 10, 10, 10, 0, 10, 0}, ""},
      {"just below x of vertex 2",
       {0, 0, 0, -0.001f, 5, 5, 1, 1, 1},
       "WARNING! 1-th coordinate of 2-th vertex is  below the grid interval!\n"},
      {"above and below",
       {1, 1, 11, 1, 1, 1, 1, -1, 12},
       "WARNING! 3-th coordinate of 1-th vertex is  above the grid interval!\n"
       "WARNING! 2-th coordinate of 3-th vertex is  below the grid interval!\n"
       "WARNING! 3-th coordinate of 3-th vertex is  above the grid interval!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Add(PRIM_TRIANGLE, 9, field_primitives, c.v);
    float box[6];
    log.clear();
    Box(*LastPrimitive(field_primitives), box);
    EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
    EXPECT_EQ(LogText(log), c.messages);
  }
}

// The sphere starts at the first vertex with radius 0. For (3,1,1), at distance 2, it grows to
// centre (2,1,1) and radius 1. The third vertex lies within 1 of the centre, so the sphere stays
// the same.
TEST_F(PrimitiveTest, BoundingSphereGrowsByEachVertex) {
  settings.verbose = 1;
  const float v[9] = {1, 1, 1, 3, 1, 1, 3, 1, 1};
  Add(PRIM_TRIANGLE, 9, field_primitives, v);
  float box[6];
  log.clear();
  Box(*LastPrimitive(field_primitives), box);
  EXPECT_TRUE(AllAt(log, MessageLevel::PROGRESS));
  EXPECT_EQ(LogText(log),
            "New bounding sphere: (1,1,1) rad 0\n"
            "vec= (2,0,0)\n"
            "New bounding sphere: (2,1,1) rad 1\n"
            "vec= (1,0,0)\n"
            "The same bounding sphere\n"
            "Primitive's bbox in primitive's space: (1,1,1) 2x0x0\n");
  EXPECT_EQ(grid.sphere_radius, 1.0f);
  EXPECT_EQ(grid.sphere_center[0], 2.0f);

  // A vertex off to the side: the new sphere holds the old one and touches it.
  settings.verbose = 0;
  // (2,5,1) is 4 from the centre (2,1,1). The radius becomes (1+4)/2 = 2.5, and the centre moves
  // 1.5 towards the vertex, to (2,2.5,1).
  const float w[9] = {2, 5, 1, 2, 1, 1, 2, 1, 1};
  Add(PRIM_TRIANGLE, 9, field_primitives, w);
  Box(*LastPrimitive(field_primitives), box);
  EXPECT_FLOAT_EQ(grid.sphere_radius, 2.5f);
  EXPECT_FLOAT_EQ(grid.sphere_center[0], 2.0f);
  EXPECT_FLOAT_EQ(grid.sphere_center[1], 2.5f);
}

// A primitive of type 7 is stored but gets no box. The sphere radius stays -1, the box stays
// inverted, and none of the 1000 cells lists it.
TEST_F(PrimitiveTest, UnknownTypeGetsAnEmptyBox) {
  const float v[9] = {1, 1, 1, 2, 1, 1, 1, 2, 1};
  Add(7, 9, field_primitives, v);
  Primitive* prim = LastPrimitive(field_primitives);
  log.clear();
  AddToGrid(settings, scene.messages, grid, prim);
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  EXPECT_EQ(LogText(log), "Cannot determine the bounding box of primitive of type 7\n");
  EXPECT_EQ(grid.sphere_radius, -1.0f);
  EXPECT_EQ(grid.bbox_min[0], 10.0f);  // still the inverted box of PrepareGrid
  CellChains chains;
  BuildCellChains(grid, chains);
  for (int i = 0; i < 1000; i++) EXPECT_EQ(chains.cells[i], nullptr);
}

}  // namespace

}  // namespace lumvera
