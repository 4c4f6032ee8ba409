// Tests of the primitives that modules stand for: the turtle's matrix, the
// 'T' and 'P' modules, the triangles of a data block and their materials.
#include "field/module_primitives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/test_domain_fixture.h"
#include "light/test_light_scene.h"
#include "tests/reference/cell_chains.h"

namespace lumvera {

namespace {

// The fixture supplies scene, grid, settings and log; the wrappers below check that each builder
// call succeeds.
class ModulePrimitiveTest : public TenCellDomainTest {
 protected:
  // The builders on the test's scene: the primitive made, or null.
  Primitive* AddModulePrimitive(const TurtleState& turtle, const CommModule& module, int* top,
                                int* bottom) {
    Primitive* prim = nullptr;
    // EXPECT rather than ASSERT, so a failed status is reported and the caller still gets null.
    EXPECT_TRUE(lumvera::AddModulePrimitive(scene, turtle, module, &prim, top, bottom).ok());
    return prim;
  }
  Primitive* AddTriangleByVertices(const float vertices[9], const CommModule& following, int k,
                                   int* top, int* bottom) {
    Primitive* prim = nullptr;
    EXPECT_TRUE(
        lumvera::AddTriangleByVertices(scene, vertices, following, k, &prim, top, bottom).ok());
    return prim;
  }
  // The primitives in the chain of cell (x, y, z).
  int CellChainLength(int x, int y, int z) {
    // The chains are rebuilt from the grid on every call, so the count covers every primitive
    // entered so far.
    CellChains chains;
    BuildCellChains(grid, chains);
    int n = 0;
    // Cell (x, y, z) sits at x + y strides[1] + z strides[2] in the chain array.
    for (LeafItem* item = chains.cells[x + y * grid.strides[1] + z * grid.strides[2]]; item;
         item = item->next)
      n++;
    return n;
  }
};

CommModule Module(const char* symbol, std::initializer_list<float> values) {
  // Parameters are filled in order and each is marked set; snprintf cuts the symbol to fit.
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
  // left points along -y, opposite the side at +y, so a vertex placed with it would show up on the
  // wrong side in the expected values.
  const float left[3] = {0, -1, 0};  // ignored: the side is heading x up
  std::memcpy(turtle.position, position, sizeof position);
  std::memcpy(turtle.heading, heading, sizeof heading);
  std::memcpy(turtle.up, up, sizeof up);
  std::memcpy(turtle.left, left, sizeof left);
  turtle.position_count = turtle.heading_count = turtle.up_count = turtle.left_count = 3;
  return turtle;
}

// Only the first expected.size() floats are compared, each within 1e-6.
void ExpectVertices(const Primitive& prim, const std::vector<float>& expected) {
  for (size_t i = 0; i < expected.size(); i++)
    EXPECT_NEAR(prim.vertices[i], expected[i], 1e-6f) << "float " << i;
}

TEST_F(ModulePrimitiveTest, TurtleMatrixRows) {
  const TurtleState turtle = Turtle();
  Matrix4 m;
  TurtleMatrix(turtle, m);
  // The rows are up (1, 0, 0), heading (0, 0, 1), side (0, 1, 0) and position (1, 2, 3), each
  // closed by the identity's last column.
  const Matrix4 expected = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], expected[i]) << "element " << i;
}

TEST_F(ModulePrimitiveTest, ModulePrimitivesAtTheTurtle) {
  const TurtleState turtle = Turtle();
  // The 99s show that a stored primitive overwrites top and bottom, even with -1.
  int top = 99;
  int bottom = 99;
  Primitive* triangle = AddModulePrimitive(turtle, Module("T", {1, 2}), &top, &bottom);
  ASSERT_NE(triangle, nullptr);
  EXPECT_EQ(triangle->type, PRIM_TRIANGLE);
  // position - side, position + side, position + 2 heading
  ExpectVertices(*triangle, {1, 1, 3, 1, 3, 3, 1, 2, 5});
  EXPECT_EQ(top, -1);
  EXPECT_EQ(bottom, -1);
  // Two cells along the triangle each hold it once, which shows it was entered into the grid.
  EXPECT_EQ(CellChainLength(1, 1, 3), 1);  // entered into the grid
  EXPECT_EQ(CellChainLength(1, 2, 4), 1);

  Primitive* rhombus = AddModulePrimitive(turtle, Module("P", {1, 2}), &top, &bottom);
  ASSERT_NE(rhombus, nullptr);
  EXPECT_EQ(rhombus->type, PRIM_POLYGON);
  // position, +heading +side, +2 heading, +heading -side
  ExpectVertices(*rhombus, {1, 2, 3, 1, 3, 4, 1, 2, 5, 1, 1, 4});
  // Both primitives sit in the first block of field_primitives.
  EXPECT_EQ(scene.field_primitives.first->count, 2);
}

TEST_F(ModulePrimitiveTest, ModuleMaterialNumbers) {
  struct Case {
    std::initializer_list<float> parameters;
    int top;
    int bottom;
  };
  // Each case is value - 1 truncated: 0.5 gives 0, 0 gives -1, -1 gives -2 with no lower bound,
  // 1.9 gives 0, and 256 gives 255, while 1e20 and -1e20 leave the int range and give -1.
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
    // Both symbols take their material numbers the same way.
    for (const char* symbol : {"T", "P"}) {
      SCOPED_TRACE(testing::Message() << symbol << " with " << c.parameters.size());
      int top = 99;
      int bottom = 99;
      ASSERT_NE(AddModulePrimitive(turtle, Module(symbol, c.parameters), &top, &bottom), nullptr);
      EXPECT_EQ(top, c.top);
      EXPECT_EQ(bottom, c.bottom);
    }
  }
}

TEST_F(ModulePrimitiveTest, ModulesThatMakeNoPrimitive) {
  // Zero width, zero height, too few parameters and other symbols, including "TT"; the zero-width
  // 'T' with four parameters shows that material numbers are not read when the size refuses the
  // module.
  const CommModule modules[] = {
      Module("P", {0, 2}), Module("P", {2, 0}), Module("P", {1}),    Module("T", {0, 2, 3, 4}),
      Module("T", {}),     Module("X", {1, 2}), Module("L", {1, 2}), Module("TT", {1, 2}),
  };
  const TurtleState turtle = Turtle();
  for (const CommModule& module : modules) {
    SCOPED_TRACE(module.symbol);
    int top = 99;
    int bottom = 99;
    log.clear();
    EXPECT_EQ(AddModulePrimitive(turtle, module, &top, &bottom), nullptr);
    // Refused modules say nothing and leave the 99s unwritten.
    EXPECT_EQ(LogText(log), "");
    EXPECT_EQ(top, 99);
    EXPECT_EQ(bottom, 99);
  }
  // None of the refusals stored anything.
  EXPECT_EQ(scene.field_primitives.first->count, 0);
}

TEST_F(ModulePrimitiveTest, ModuleVerboseMessages) {
  const TurtleState turtle = Turtle();
  int top;
  int bottom;
  settings.verbose = 2;
  log.clear();
  // With zero width the triangle is refused, yet its matrix has already been told.
  AddModulePrimitive(turtle, Module("T", {0, 2}), &top, &bottom);
  const std::string matrix =
      "Primitive's invmatrix:\n"
      "     1 row:  1  0  0  0\n"
      "     2 row:  0  0  1  0\n"
      "     3 row:  0  1  0  0\n"
      "     4 row:  1  2  3  1\n";
  // A triangle prints its matrix before its size is checked, a polygon after.
  EXPECT_TRUE(AllAt(log, MessageLevel::TRACE));
  EXPECT_EQ(TakeLogText(log), matrix);
  AddModulePrimitive(turtle, Module("P", {0, 2}), &top, &bottom);
  EXPECT_EQ(TakeLogText(log), "");

  settings.verbose = 1;
  // At verbosity 1 the polygon's progress line is followed by the list of stored parameters; rfind
  // at 0 checks only that the output starts with these two lines.
  AddModulePrimitive(turtle, Module("P", {1, 2}), &top, &bottom);
  EXPECT_TRUE(AllAt(log, MessageLevel::PROGRESS));
  const std::string out = TakeLogText(log);
  EXPECT_EQ(
      out.rfind("Field - adding polygon (1, 2)\n 12 parameter(s) read: 1 2 3 1 3 4 1 2 5 1 1 4\n",
                0),
      0u)
      << out;
}

TEST_F(ModulePrimitiveTest, TriangleByVerticesMaterials) {
  struct Case {
    int k;
    std::initializer_list<float> parameters;
    int top;
    int bottom;
  };
  // k -1, and k 2 with only two parameters, give no numbers; {0.5} with k 0 gives top 0 and no
  // bottom; with k 1 the parameter before k is skipped.
  const Case cases[] = {
      {-1, {3, 4}, -1, -1}, {0, {3, 4}, 2, 3},    {1, {9, 3}, 2, -1},
      {2, {3, 4}, -1, -1},  {1, {7, 3, 4}, 2, 3}, {0, {0.5f}, 0, -1},
  };
  const float v[9] = {1, 1, 1, 3, 1, 1, 1, 3, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.k);
    int top = 99;
    int bottom = 99;
    // The symbol "F" is arbitrary, since this builder never checks it.
    Primitive* prim = AddTriangleByVertices(v, Module("F", c.parameters), c.k, &top, &bottom);
    ASSERT_NE(prim, nullptr);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
    ExpectVertices(*prim, {1, 1, 1, 3, 1, 1, 1, 3, 2});  // world coordinates, untouched
  }
  // The same triangle is added once per case, six times in all, and each copy lands in cell (2, 2,
  // 1).
  EXPECT_EQ(CellChainLength(2, 2, 1), 6);
}

}  // namespace

}  // namespace lumvera
