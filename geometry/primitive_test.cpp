// Tests of the primitive record and its block lists, the builders from
// modules and the bounding box and sphere.
#include "geometry/primitive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "geometry/grid.h"

namespace {

// A 10 x 10 x 10 domain from the origin, one cell per unit.
class PrimitiveTest : public testing::Test {
 protected:
  void SetUp() override {
    field_settings.verbose = 0;
    grid = {};
    for (int c = 0; c < 3; c++) {
      grid.grid_size[c] = 10;
      grid.domain_size[c] = 10.0f;
      grid.position[c] = 0.0f;
    }
    PrepareGrid(grid);
    ASSERT_TRUE(AllocateGridCells(grid));
    ResetAllPrimitives();
  }
  void TearDown() override {
    FreeGridCells(grid);
    FreeAllPrimitives();
    field_settings.verbose = 0;
  }
};

CommModule Module(const char* symbol, std::initializer_list<float> values) {
  CommModule module = {};
  std::snprintf(module.symbol, sizeof module.symbol, "%s", symbol);
  for (float v : values) {
    module.parameters[module.parameter_count].value = v;
    module.parameters[module.parameter_count].is_set = 1;
    module.parameter_count++;
  }
  return module;
}

// Position (1, 2, 3), heading +z, up +x: heading x up is +y.
TurtleState Turtle() {
  TurtleState turtle = {};
  const float position[3] = {1, 2, 3};
  const float heading[3] = {0, 0, 1};
  const float up[3] = {1, 0, 0};
  const float left[3] = {0, -1, 0};  // ignored: the side is heading x up
  std::memcpy(turtle.position, position, sizeof position);
  std::memcpy(turtle.heading, heading, sizeof heading);
  std::memcpy(turtle.up, up, sizeof up);
  std::memcpy(turtle.left, left, sizeof left);
  turtle.position_count = turtle.heading_count = turtle.up_count = turtle.left_count = 3;
  return turtle;
}

void ExpectVertices(const Primitive& prim, const std::vector<float>& expected) {
  for (size_t i = 0; i < expected.size(); i++)
    EXPECT_NEAR(prim.vertices[i], expected[i], 1e-6f) << "float " << i;
}

int CellChainLength(int x, int y, int z) {
  int n = 0;
  for (LeafItem* item = grid.cells[x + y * grid.strides[1] + z * grid.strides[2]]; item;
       item = item->next)
    n++;
  return n;
}

TEST_F(PrimitiveTest, BlocksOf500NeverMove) {
  const float v[9] = {1, 1, 1, 2, 1, 1, 1, 2, 1};
  ASSERT_EQ(AddPrimitive(PRIM_TRIANGLE, 9, field_primitives, v), 1);
  const Primitive* first = &field_primitives.first->prims[0];
  for (int i = 1; i < 501; i++) AddPrimitive(PRIM_TRIANGLE, 9, field_primitives, v);
  EXPECT_EQ(field_primitives.first->count, 500);
  EXPECT_EQ(field_primitives.first->index, 0);
  ASSERT_NE(field_primitives.first->next, nullptr);
  EXPECT_EQ(field_primitives.current, field_primitives.first->next);
  EXPECT_EQ(field_primitives.current->index, 1);
  EXPECT_EQ(field_primitives.current->count, 1);
  EXPECT_EQ(field_primitives.current->next, nullptr);
  EXPECT_EQ(&field_primitives.first->prims[0], first);
  EXPECT_EQ(LastPrimitive(field_primitives), &field_primitives.current->prims[0]);

  AddPrimitive(PRIM_TRIANGLE, 9, file_primitives, v);
  ResetFieldPrimitives();
  EXPECT_EQ(field_primitives.first, field_primitives.current);
  EXPECT_EQ(field_primitives.first->count, 0);
  EXPECT_EQ(field_primitives.first->next, nullptr);
  EXPECT_EQ(file_primitives.first->count, 1);  // the other list stays
  ResetAllPrimitives();
  EXPECT_EQ(file_primitives.first->count, 0);
}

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
    AddPrimitive(PRIM_TRIANGLE, 9, field_primitives, c.v);
    const Primitive& p = *LastPrimitive(field_primitives);
    EXPECT_EQ(p.type, PRIM_TRIANGLE);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(p.normal[k], c.normal[k], 1e-5f);
    if (c.axis >= 0) {
      EXPECT_EQ(p.axis, c.axis);
    }
    for (int s = 0; s < MAX_SPECTRUM_SAMPLES; s++) EXPECT_EQ(p.intensity[s], 0.0f);
    EXPECT_EQ(p.materials[0], &field_settings.material_table[0]);
    EXPECT_EQ(p.materials[1], &field_settings.material_table[0]);
    for (int i = 0; i < 9; i++) EXPECT_EQ(p.vertices[i], c.v[i]);
  }
}

TEST_F(PrimitiveTest, VerboseListsTheNumbers) {
  field_settings.verbose = 1;
  const float v[9] = {0, 0, 0, 1.5f, 0, 0, 0, 1, 0};
  testing::internal::CaptureStderr();
  AddPrimitive(PRIM_TRIANGLE, 9, field_primitives, v);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " 9 parameter(s) read: 0 0 0 1.5 0 0 0 1 0\n");
}

TEST_F(PrimitiveTest, TooManyFloatsEndTheProcess) {
  const float v[13] = {};
  EXPECT_EXIT(AddPrimitive(PRIM_POLYGON, 13, field_primitives, v), testing::ExitedWithCode(0),
              "^Not enough memory for 13 floats!\n$");
}

TEST_F(PrimitiveTest, TurtleMatrixRows) {
  const TurtleState turtle = Turtle();
  Matrix4 m;
  TurtleMatrix(turtle, m);
  const Matrix4 expected = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], expected[i]) << "element " << i;
}

TEST_F(PrimitiveTest, ModulePrimitivesAtTheTurtle) {
  const TurtleState turtle = Turtle();
  int top = 99;
  int bottom = 99;
  Primitive* triangle = AddModulePrimitive(grid, turtle, Module("T", {1, 2}), &top, &bottom);
  ASSERT_NE(triangle, nullptr);
  EXPECT_EQ(triangle->type, PRIM_TRIANGLE);
  // position - side, position + side, position + 2 heading
  ExpectVertices(*triangle, {1, 1, 3, 1, 3, 3, 1, 2, 5});
  EXPECT_EQ(top, -1);
  EXPECT_EQ(bottom, -1);
  EXPECT_EQ(CellChainLength(1, 1, 3), 1);  // entered into the grid
  EXPECT_EQ(CellChainLength(1, 2, 4), 1);

  Primitive* rhombus = AddModulePrimitive(grid, turtle, Module("P", {1, 2}), &top, &bottom);
  ASSERT_NE(rhombus, nullptr);
  EXPECT_EQ(rhombus->type, PRIM_POLYGON);
  // position, +heading +side, +2 heading, +heading -side
  ExpectVertices(*rhombus, {1, 2, 3, 1, 3, 4, 1, 2, 5, 1, 1, 4});
  EXPECT_EQ(field_primitives.first->count, 2);
}

TEST_F(PrimitiveTest, ModuleMaterialNumbers) {
  struct Case {
    std::initializer_list<float> parameters;
    int top;
    int bottom;
  };
  const Case cases[] = {
      {{1, 2}, -1, -1},
      {{1, 2, 3, 4}, 2, 3},
      {{1, 2, 3}, 2, -1},
      {{1, 2, 0.5f, 0.5f}, 0, 0},
      {{1, 2, 0, -1}, -1, -2},
      {{1, 2, 1.9f, 256}, 0, 255},
      {{1, 2, 1e20f, -1e20f}, -1, -1},
  };
  const TurtleState turtle = Turtle();
  for (const Case& c : cases) {
    for (const char* symbol : {"T", "P"}) {
      SCOPED_TRACE(testing::Message() << symbol << " with " << c.parameters.size());
      int top = 99;
      int bottom = 99;
      ASSERT_NE(AddModulePrimitive(grid, turtle, Module(symbol, c.parameters), &top, &bottom),
                nullptr);
      EXPECT_EQ(top, c.top);
      EXPECT_EQ(bottom, c.bottom);
    }
  }
}

TEST_F(PrimitiveTest, ModulesThatMakeNoPrimitive) {
  const CommModule modules[] = {
      Module("P", {0, 2}), Module("P", {2, 0}), Module("P", {1}),    Module("T", {0, 2, 3, 4}),
      Module("T", {}),     Module("X", {1, 2}), Module("L", {1, 2}), Module("TT", {1, 2}),
  };
  const TurtleState turtle = Turtle();
  for (const CommModule& module : modules) {
    SCOPED_TRACE(module.symbol);
    int top = 99;
    int bottom = 99;
    testing::internal::CaptureStderr();
    EXPECT_EQ(AddModulePrimitive(grid, turtle, module, &top, &bottom), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(top, 99);
    EXPECT_EQ(bottom, 99);
  }
  EXPECT_EQ(field_primitives.first->count, 0);
}

TEST_F(PrimitiveTest, ModuleVerboseMessages) {
  const TurtleState turtle = Turtle();
  int top;
  int bottom;
  field_settings.verbose = 2;
  testing::internal::CaptureStderr();
  AddModulePrimitive(grid, turtle, Module("T", {0, 2}), &top, &bottom);
  const std::string matrix =
      "Primitive's invmatrix:\n"
      "     1 row:  1  0  0  0\n"
      "     2 row:  0  0  1  0\n"
      "     3 row:  0  1  0  0\n"
      "     4 row:  1  2  3  1\n";
  // A triangle prints its matrix before its size is checked, a polygon after.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), matrix);
  testing::internal::CaptureStderr();
  AddModulePrimitive(grid, turtle, Module("P", {0, 2}), &top, &bottom);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  field_settings.verbose = 1;
  testing::internal::CaptureStderr();
  AddModulePrimitive(grid, turtle, Module("P", {1, 2}), &top, &bottom);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      out.rfind("Field - adding polygon (1, 2)\n 12 parameter(s) read: 1 2 3 1 3 4 1 2 5 1 1 4\n",
                0),
      0u)
      << out;
}

TEST_F(PrimitiveTest, TriangleByVerticesMaterials) {
  struct Case {
    int k;
    std::initializer_list<float> parameters;
    int top;
    int bottom;
  };
  const Case cases[] = {
      {-1, {3, 4}, -1, -1}, {0, {3, 4}, 2, 3},    {1, {9, 3}, 2, -1},
      {2, {3, 4}, -1, -1},  {1, {7, 3, 4}, 2, 3}, {0, {0.5f}, 0, -1},
  };
  const float v[9] = {1, 1, 1, 3, 1, 1, 1, 3, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.k);
    int top = 99;
    int bottom = 99;
    Primitive* prim = AddTriangleByVertices(grid, v, Module("F", c.parameters), c.k, &top, &bottom);
    ASSERT_NE(prim, nullptr);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
    ExpectVertices(*prim, {1, 1, 1, 3, 1, 1, 1, 3, 2});  // world coordinates, untouched
  }
  EXPECT_EQ(CellChainLength(2, 2, 1), 6);
}

TEST_F(PrimitiveTest, BoxOfAPrimitive) {
  const float v[9] = {5, 1, 2, 10, 3, 2, 0, 2, 4};
  AddPrimitive(PRIM_TRIANGLE, 9, field_primitives, v);
  float box[6];
  PrimitiveBox(*LastPrimitive(field_primitives), box, grid);
  const float expected[6] = {0, 1, 2, 10, 3, 4};
  for (int i = 0; i < 6; i++) EXPECT_EQ(box[i], expected[i]);
}

TEST_F(PrimitiveTest, DomainWarnings) {
  struct Case {
    const char* what;
    float v[9];
    const char* messages;
  };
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
    AddPrimitive(PRIM_TRIANGLE, 9, field_primitives, c.v);
    float box[6];
    testing::internal::CaptureStderr();
    PrimitiveBox(*LastPrimitive(field_primitives), box, grid);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
  }
}

TEST_F(PrimitiveTest, BoundingSphereGrowsByEachVertex) {
  field_settings.verbose = 1;
  const float v[9] = {1, 1, 1, 3, 1, 1, 3, 1, 1};
  AddPrimitive(PRIM_TRIANGLE, 9, field_primitives, v);
  float box[6];
  testing::internal::CaptureStderr();
  PrimitiveBox(*LastPrimitive(field_primitives), box, grid);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "New bounding sphere: (1,1,1) rad 0\n"
            "vec= (2,0,0)\n"
            "New bounding sphere: (2,1,1) rad 1\n"
            "vec= (1,0,0)\n"
            "The same bounding sphere\n"
            "Primitive's bbox in primitive's space: (1,1,1) 2x0x0\n");
  EXPECT_EQ(grid.sphere_radius, 1.0f);
  EXPECT_EQ(grid.sphere_center[0], 2.0f);

  // A vertex off to the side: the new sphere holds the old one and touches it.
  field_settings.verbose = 0;
  const float w[9] = {2, 5, 1, 2, 1, 1, 2, 1, 1};
  AddPrimitive(PRIM_TRIANGLE, 9, field_primitives, w);
  PrimitiveBox(*LastPrimitive(field_primitives), box, grid);
  EXPECT_FLOAT_EQ(grid.sphere_radius, 2.5f);
  EXPECT_FLOAT_EQ(grid.sphere_center[0], 2.0f);
  EXPECT_FLOAT_EQ(grid.sphere_center[1], 2.5f);
}

TEST_F(PrimitiveTest, UnknownTypeGetsAnEmptyBox) {
  const float v[9] = {1, 1, 1, 2, 1, 1, 1, 2, 1};
  AddPrimitive(7, 9, field_primitives, v);
  Primitive* prim = LastPrimitive(field_primitives);
  testing::internal::CaptureStderr();
  AddToGrid(grid, prim);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot determine the bounding box of primitive of type 7\n");
  EXPECT_EQ(grid.sphere_radius, -1.0f);
  EXPECT_EQ(grid.bbox_min[0], 10.0f);  // still the inverted box of PrepareGrid
  for (int i = 0; i < 1000; i++) EXPECT_EQ(grid.cells[i], nullptr);
}

}  // namespace
