// Tests of query collection: a master's modules, turtle lines and data blocks
// read through the field side of the link and turned into primitives,
// materials and queries.
#include "field/process_comm_module.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "comm/comm_link.h"
#include "comm/communication.h"
#include "field/pipes_master_fixture.h"
#include "field/specification_file.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "light/query_list.h"
#include "light/test_light_scene.h"
#include "model/settings.h"

namespace lumvera {

namespace {

using namespace pipes_master_fixture;

// Turtle formats for all four vectors; F comes with a data block.
#define TURTLE_FORMATS          \
  "communication type: pipes\n" \
  "turtle position: %f %f %f\n" \
  "turtle heading: %f %f %f\n"  \
  "turtle left: %f %f %f\n"     \
  "turtle up: %f %f %f\n"
// Collect uses this environment by default: all four turtle vectors are sent, and only F is taken
// with a data block, so a P module is read as turtle geometry unless ENVIRONMENT_P is passed.
constexpr const char* ENVIRONMENT = TURTLE_FORMATS "interpreted modules: F\n";
// Here P comes with a data block too.
constexpr const char* ENVIRONMENT_P = TURTLE_FORMATS "interpreted modules: F,P\n";

// The turtle at the origin, heading along y, up along z.
constexpr const char* TURTLE = " 0 0 0\n 0 1 0\n -1 0 0\n 0 0 1\n";

// A large domain keeps the vertices inside, so no domain warning is printed.
constexpr const char* SPECIFICATION =
    "domain size: 100x100x100\nposition: -50 -50 -50\ngrid size: 4x4x4\n";

// Reads the specification file into the scene, connects a link of its own to master 0
// through a pipes connection whose input is the given transmission, and collects every
// module of it. Returns what the scene said while the modules were collected.
std::string Collect(LightScene& scene, const std::string& transmission,
                    const std::string& specification = "", const char* environment = ENVIRONMENT) {
  FieldLink link;
  // The appended "Control: 5 0" line closes the step, so the ReadCommModule loop below ends after
  // the last module of the transmission.
  ConnectPipesMaster(scene, link, SPECIFICATION + specification, environment,
                     transmission + "Control: 5 0\n");
  // ReadCommModule fills these for each module; they live outside the loop, so a module's turtle
  // starts from what the previous module left.
  int master = -1;
  std::uint32_t module_id = 0;
  ModulePair two_modules = {};
  TurtleState turtle = {};
  MessageLog log;
  // Everything the scene reports while modules are processed goes into the local log, and that
  // text is what Collect returns.
  scene.messages = LogTo(log);
  // The link prints its own messages; here it has nothing to say.
  testing::internal::CaptureStderr();
  // Every module read must be processed without a failing status; the loop ends at the Control
  // line added above.
  while (ReadCommModule(link, &master, &module_id, two_modules, &turtle)) {
    EXPECT_TRUE(
        ProcessCommModule(scene, link, master, static_cast<int>(module_id), two_modules, turtle)
            .ok());
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The sink is cleared before returning, so the scene no longer reports into this function's
  // local log.
  scene.messages = nullptr;
  // The input stream of master 0 is closed here, and the pointer is nulled so the link keeps no
  // closed stream.
  std::fclose(link.master_table[0].in_fp);
  link.master_table[0].in_fp = nullptr;
  return LogText(log);
}

// Builds one module line and its four turtle lines, e.g. Item(7, "(1,2)F(3)", block) gives "7
// ?E(1,2)F(3)" followed by TURTLE, then the block between Dbegin and Dend.
std::string Item(int index, const std::string& modules, const std::string& block = "") {
  std::string text = std::to_string(index) + " ?E" + modules + "\n" + TURTLE;
  // Only an empty string leaves the data block out; a block of a single "\n" still sends Dbegin
  // and Dend.
  if (!block.empty()) text += "Dbegin\n" + block + "Dend\n";
  return text;
}

// Primitives are counted apart from queries because the two differ: a module without parameters
// makes a primitive with no query, while 'L' and rays-from-objects queries have none.
int FieldPrimitiveCount(const LightScene& scene) {
  int count = 0;
  for (PrimitiveBlock* block = scene.field_primitives.first; block != nullptr;
       block = block->next) {
    count += block->count;
  }
  return count;
}

// An ASSERT here only leaves this helper; the calling test goes on.
void ExpectVertices(const Primitive* prim, const float (&expected)[9]) {
  ASSERT_NE(prim, nullptr);
  EXPECT_EQ(prim->type, PRIM_TRIANGLE);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(prim->vertices[i], expected[i]) << i;
}

// The four vertices form a fan from vertex 0: (0,1,2) and (0,2,3). Each triangle takes the
// module's two parameters, and the first parameter, 1, is its ray count.
TEST(ProcessCommModule, PolygonBecomesAFanWithOneQueryPerTriangle) {
  LightScene scene;
  const std::string block = "polygon\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
  EXPECT_EQ(Collect(scene, Item(7, "(1,2)F(3)", block)), "");
  ASSERT_EQ(scene.queries.count, 2);
  EXPECT_EQ(FieldPrimitiveCount(scene), 2);
  for (int i = 0; i < 2; ++i) {
    const Query& query = scene.queries.queries[i];
    EXPECT_EQ(query.module_id, 7);
    EXPECT_EQ(query.master, 0);
    EXPECT_EQ(query.parameter_count, 2);
    EXPECT_EQ(query.ray_counts[0], 1);
  }
  ExpectVertices(scene.queries.queries[0].primitive, {0, 0, 0, 1, 0, 0, 1, 1, 0});
  ExpectVertices(scene.queries.queries[1].primitive, {0, 0, 0, 1, 1, 0, 0, 1, 0});
}

// One data-block case: the block text, the messages expected for it and the number of triangles,
// which is both the query count and the field primitive count.
struct BlockCase {
  const char* title;
  std::string block;
  const char* messages;
  int triangles;
};

TEST(ProcessCommModule, DataBlockShapes) {
  LightScene scene;
  std::string many;
  // Vertex i is (i, i % 2, 0): x counts up and y alternates between 0 and 1.
  for (int i = 0; i < 25; ++i) many += std::to_string(i) + " " + std::to_string(i % 2) + " 0\n";
  // Worked counts: 25 lines are cut to 20 vertices, which fan into 18 triangles, and a polygon
  // after the cut still adds 1, for 19. A two-number line ends its polygon after 3 vertices (1
  // triangle); the lines after it are skipped up to the next "polygon", which adds 1. A new
  // "polygon" word closes 3 vertices (1) and opens 4 (2). Stray lines, "end" and trailing words
  // are ignored.
  const BlockCase cases[] = {
      {"25 vertex lines", "polygon\n" + many,
       "Lumvera - WARNING! Maximum number (20) of triangles per module reached!\n", 18},
      {"25 vertex lines, then a second polygon",
       "polygon\n" + many + "polygon\n0 0 0\n1 0 0\n0 1 0\n",
       "Lumvera - WARNING! Maximum number (20) of triangles per module reached!\n", 19},
      {"a short line ends the polygon; lines up to the next are skipped",
       "polygon\n0 0 0\n1 0 0\n1 1 0\n1 2\n0 1 0\n0 2 0\npolygon\n0 0 1\n1 0 1\n0 1 1\n", "", 2},
      {"a word starts over", "polygon\n0 0 0\n1 0 0\n1 1 0\npolygon\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n",
       "", 3},
      {"lines outside a polygon are skipped", "hello\n1 2 3\npolygon\n0 0 0\n1 0 0\n1 1 0\nend\n",
       "", 1},
      {"tabs separate numbers", "polygon\n0\t0\t0\n1\t0 0\n1 1\t0 extra\n", "", 1},
  };
  // The scene is reused, yet each case expects exact counts, so every Collect starts with no
  // queries and no field primitives.
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(Collect(scene, Item(0, "(1)F(3)", c.block)), c.messages);
    EXPECT_EQ(scene.queries.count, c.triangles);
    EXPECT_EQ(FieldPrimitiveCount(scene), c.triangles);
  }
  // The twenty used vertices of the long polygon: the last fan triangle ends
  // at vertex 19.
  Collect(scene, Item(0, "(1)F(3)", "polygon\n" + many));
  // The last of the 18 triangles, index 17, joins vertex 0 with vertices 18 and 19, where y = 18 %
  // 2 = 0 and 19 % 2 = 1.
  ExpectVertices(scene.queries.queries[17].primitive, {0, 0, 0, 18, 0, 0, 19, 1, 0});
}

// Two vertices give no triangle, so the following P(1,2) is built at the turtle instead;
// ENVIRONMENT_P makes P arrive with this data block.
TEST(ProcessCommModule, TwoVertexPolygonFallsThroughToTheTurtle) {
  LightScene scene;
  const std::string block = "polygon\n0 0 0\n1 0 0\n";
  const std::string messages =
      Collect(scene, Item(3, "(1)P(1,2)", block), "verbose: 1\n", ENVIRONMENT_P);
  EXPECT_NE(messages.find("Lumvera - expecting triangles.\n"), std::string::npos);
  EXPECT_NE(messages.find("Lumvera - no triangles read. Trying to process the module behind "
                          "?E.\n"),
            std::string::npos);
  ASSERT_EQ(scene.queries.count, 1);
  ASSERT_NE(scene.queries.queries[0].primitive, nullptr);
  EXPECT_EQ(scene.queries.queries[0].primitive->type, PRIM_POLYGON);
}

TEST(ProcessCommModule, DataBlockWithoutLinesGoesToTheTurtleSilently) {
  LightScene scene;
  // Even with verbose on, a block holding only an empty line gives no fallback message, and P
  // still yields its one query.
  EXPECT_EQ(Collect(scene, Item(3, "(1)P(1,2)", "\n"), "verbose: 1\n", ENVIRONMENT_P)
                .find("no triangles read"),
            std::string::npos);
  EXPECT_EQ(scene.queries.count, 1);
}

TEST(ProcessCommModule, DataBlockMaterialsFromTheFollowingModule) {
  LightScene scene;
  const std::string spec = "material: 0.1 0 0 0 1\nmaterial: 0.2 0 0 0 1\nmaterial parameter: 1\n";
  const std::string block = "polygon\n0 0 0\n1 0 0\n1 1 0\n";
  // The table address is taken before any Collect; the pointer comparisons below rely on the table
  // staying where it is.
  const Material* table = scene.settings.material_table;
  struct Case {
    const char* modules;
    int front, back;
  } cases[] = {
      {"(1)F(3,4)", 2, 3},
      {"(1)F(0,4)", 0, 3},
      {"(1)F(5)", 0, 0},
      {"(1)F(2.9)", 1, 1},
  };
  // From the cases: values 3 and 4 pick entries 2 and 3, and 2.9 picks entry 1, while 0 and 5 both
  // give entry 0. A single value sets both faces.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modules);
    Collect(scene, Item(0, c.modules, block), spec);
    ASSERT_EQ(scene.queries.count, 1);
    const Primitive* prim = scene.queries.queries[0].primitive;
    ASSERT_NE(prim, nullptr);
    EXPECT_EQ(prim->materials[0], &table[c.front]);
    EXPECT_EQ(prim->materials[1], &table[c.back]);
  }
}

TEST(ProcessCommModule, TurtleModules) {
  LightScene scene;
  const std::string spec = "material: 0.1 0 0 0 1\nmaterial: 0.2 0 0 0 1\n";
  const Material* table = scene.settings.material_table;
  struct Case {
    const char* modules;
    int queries;
    int primitives;
    int type;  // of the primitive made, 0 for none
    int front, back;
  } cases[] = {
      {"(1)T(1,2)", 1, 1, PRIM_TRIANGLE, 0, 0},
      {"(1)T(1,2,3,4)", 1, 1, PRIM_TRIANGLE, 2, 3},
      {"(1)T(1,2,4)", 1, 1, PRIM_TRIANGLE, 3, 3},
      {"(1,1)P(1,2,9,2)", 1, 1, PRIM_POLYGON, 0, 1},
      {"T(1,2)", 0, 1, PRIM_TRIANGLE, 0, 0},  // no parameters: geometry, no query
      {"(1)P(0,2)", 0, 0, 0, 0, 0},           // zero size: the query is withdrawn
      {"(1)P(2)", 0, 0, 0, 0, 0},
      {"(1)X(1,2)", 0, 0, 0, 0, 0},
      {"(1)", 0, 0, 0, 0, 0},
  };
  // Worked cases: T(1,2,3,4) takes materials from values 3 and 4 (entries 2 and 3), and T(1,2,4)
  // puts entry 3 on both faces. P(1,2,9,2) gives 9 → entry 0 and 2 → entry 1. Zero size, a single
  // parameter, an unknown symbol and an empty pair give neither primitive nor query.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modules);
    EXPECT_EQ(Collect(scene, Item(4, c.modules), spec), "");
    ASSERT_EQ(scene.queries.count, c.queries);
    ASSERT_EQ(FieldPrimitiveCount(scene), c.primitives);
    // Cases that build nothing have no primitive to inspect.
    if (c.primitives == 0) continue;
    // The primitive of the single module is the last one in the field list.
    const Primitive* prim = LastPrimitive(scene.field_primitives);
    EXPECT_EQ(prim->type, c.type);
    EXPECT_EQ(prim->materials[0], &table[c.front]);
    EXPECT_EQ(prim->materials[1], &table[c.back]);
    if (c.queries > 0) {
      EXPECT_EQ(scene.queries.queries[0].primitive, prim);
      EXPECT_EQ(scene.queries.queries[0].module_id, 4);
    }
  }
}

TEST(ProcessCommModule, RayCountsFromTheParameters) {
  LightScene scene;
  // Ray counts are cut toward zero, 2.9 → 2 and -1.5 → -1, and 1e20 is capped at INT_MAX; a sample
  // with no parameter keeps 0.
  Collect(scene, Item(0, "(2.9,-1.5,1e20)T(1,2)"), "spectrum samples: 4\n");
  ASSERT_EQ(scene.queries.count, 1);
  const int expected[MAX_SPECTRUM_SAMPLES] = {2, -1, INT_MAX, 0, 0};
  for (int k = 0; k < MAX_SPECTRUM_SAMPLES; ++k) {
    EXPECT_EQ(scene.queries.queries[0].ray_counts[k], expected[k]) << k;
  }
}

TEST(ProcessCommModule, LightModuleChangesTheSpectrum) {
  LightScene scene;
  // With 2 samples, only 0.5 and 0.25 are used; 9 is ignored, so sample 2 keeps 1.0. The (1) still
  // makes a query, with no primitive.
  EXPECT_EQ(Collect(scene, Item(0, "(1)L(0.5,0.25,9)"), "spectrum samples: 2\n"),
            "Changing light spectrum to: 0.5, 0.25, \n");
  EXPECT_EQ(scene.settings.source_spectrum[0].intensity, 0.5f);
  EXPECT_EQ(scene.settings.source_spectrum[1].intensity, 0.25f);
  EXPECT_EQ(scene.settings.source_spectrum[2].intensity, 1.0f);
  ASSERT_EQ(scene.queries.count, 1);
  EXPECT_EQ(scene.queries.queries[0].primitive, nullptr);
  EXPECT_EQ(FieldPrimitiveCount(scene), 0);
  // Fewer values than samples change only those given.
  EXPECT_EQ(Collect(scene, Item(0, "L(0.75)"), "spectrum samples: 2\n"),
            "Changing light spectrum to: 0.75, \n");
  EXPECT_EQ(scene.settings.source_spectrum[0].intensity, 0.75f);
  EXPECT_EQ(scene.settings.source_spectrum[1].intensity, 1.0f);
  EXPECT_EQ(scene.queries.count, 0);
}

TEST(ProcessCommModule, MissingTurtleItems) {
  LightScene scene;
  struct Case {
    const char* environment;
    const char* message;
  } cases[] = {
      {"communication type: pipes\nturtle heading: %f %f %f\nturtle up: %f %f %f\n",
       "Lumvera - turtle position wasn't sent to the environment.\n"},
      {"communication type: pipes\nturtle position: %f %f %f\nturtle up: %f %f %f\n",
       "Lumvera - turtle heading wasn't sent to the environment.\n"},
      {"communication type: pipes\nturtle position: %f %f %f\nturtle heading: %f %f %f\n",
       "Lumvera - turtle up vector wasn't sent to the environment.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Two turtle lines follow each module line here.
    EXPECT_EQ(Collect(scene, "0 ?E(1)T(1,2)\n 0 0 0\n 0 1 0\n", "", c.environment), c.message);
    EXPECT_EQ(scene.queries.count, 0);
    EXPECT_EQ(FieldPrimitiveCount(scene), 0);
  }
}

TEST(ProcessCommModule, RaysFromObjectsQueriesEmitFromTheRhombus) {
  LightScene scene;
  const std::string spec = "rays from objects: yes 1.5\n";
  // In this mode P(2,1) becomes an emitting rhombus of length 2 and width 1: the edges are
  // 2·heading ± 0.5·left, giving (-0.5,2,0) and (0.5,2,0), and its area is |edge1 × edge2| = 2.
  // The third parameter of P(2,1,5) replaces the exponent 1.5 with 5.
  EXPECT_EQ(Collect(scene, Item(2, "(10,20)P(2,1)") + Item(3, "(10)P(2,1,5)"), spec), "");
  ASSERT_EQ(scene.queries.count, 2);
  EXPECT_EQ(FieldPrimitiveCount(scene), 0);  // emitting objects are no obstacles
  const Query& q = scene.queries.queries[0];
  EXPECT_EQ(q.module_id, 2);
  EXPECT_EQ(q.ray_counts[0], 10);
  EXPECT_EQ(q.primitive, nullptr);
  EXPECT_EQ(q.emission_area, 2.0f);
  EXPECT_EQ(q.emission_exponent, 1.5f);
  EXPECT_FALSE(q.emission_triangle);  // the whole rhombus emits
  // heading (0,1,0), left (-1,0,0), up (0,0,1): edges 2 heading +- 0.5 left.
  const float edge1[3] = {-0.5f, 2, 0};
  const float edge2[3] = {0.5f, 2, 0};
  const float normal[3] = {0, 0, 1};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(q.emission_origin[c], 0.0f);
    EXPECT_EQ(q.emission_edge1[c], edge1[c]);
    EXPECT_EQ(q.emission_edge2[c], edge2[c]);
    EXPECT_EQ(q.emission_normal[c], normal[c]);
  }
  EXPECT_EQ(scene.queries.queries[1].emission_exponent, 5.0f);
}

TEST(ProcessCommModule, RaysFromObjectsRefusals) {
  LightScene scene;
  const std::string spec = "rays from objects: yes\n";
  // Only P can emit in this mode, so T with parameters is refused without a query or a primitive.
  EXPECT_EQ(Collect(scene, Item(0, "(1)T(1,2)"), spec),
            "Lumvera - only 'P' can follow a query in rays-from-object mode.\n");
  EXPECT_EQ(scene.queries.count, 0);
  EXPECT_EQ(FieldPrimitiveCount(scene), 0);
  const char* no_left =
      "communication type: pipes\nturtle position: %f %f %f\nturtle heading: %f %f %f\n"
      "turtle up: %f %f %f\n";
  // The rhombus needs the left vector, so an environment without it refuses the P query.
  EXPECT_EQ(Collect(scene, "0 ?E(1)P(1,2)\n 0 0 0\n 0 1 0\n 0 0 1\n", spec, no_left),
            "Lumvera - turtle left vector wasn't sent to the environment.\n");
  EXPECT_EQ(scene.queries.count, 0);
  // Without parameters there is no query to refuse: the module is geometry.
  EXPECT_EQ(Collect(scene, Item(0, "T(1,2)"), spec), "");
  EXPECT_EQ(FieldPrimitiveCount(scene), 1);
}

TEST(ProcessCommModule, RaysFromObjectsTrianglesEmitFromThemselves) {
  LightScene scene;
  const std::string block = "polygon\n0 0 0\n2 0 0\n2 0 3\n";
  // The triangle emits from itself and keeps its primitive. Its area is |(2,0,0) × (2,0,3)| / 2 =
  // |(0,-6,0)| / 2 = 3, and its normal is (0,-1,0), like the primitive's.
  Collect(scene, Item(1, "(4)F(3)", block), "rays from objects: yes 2\n");
  ASSERT_EQ(scene.queries.count, 1);
  const Query& q = scene.queries.queries[0];
  ASSERT_NE(q.primitive, nullptr);
  EXPECT_EQ(q.ray_counts[0], 4);
  EXPECT_FLOAT_EQ(q.emission_area, 3.0f);  // half of |(2,0,0) x (2,0,3)|
  EXPECT_EQ(q.emission_exponent, 2.0f);
  EXPECT_TRUE(q.emission_triangle);  // only the triangle, not its parallelogram
  const float edge1[3] = {2, 0, 0};
  const float edge2[3] = {2, 0, 3};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(q.emission_origin[c], 0.0f);
    EXPECT_EQ(q.emission_edge1[c], edge1[c]);
    EXPECT_EQ(q.emission_edge2[c], edge2[c]);
    EXPECT_EQ(q.emission_normal[c], q.primitive->normal[c]);
  }
  EXPECT_FLOAT_EQ(q.emission_normal[1], -1.0f);
}

TEST(ProcessCommModule, TheThousandAndFirstQueryDoublesTheList) {
  LightScene scene;
  std::string transmission;
  // The 1001st query overflows a list of 1000 and doubles it to 2000; the last query still points
  // to the last primitive.
  for (int i = 0; i < 1001; ++i) transmission += Item(i, "(1)T(1,2)");
  Collect(scene, transmission);
  EXPECT_EQ(scene.queries.count, 1001);
  EXPECT_EQ(scene.queries.capacity, 2000);
  EXPECT_EQ(scene.queries.queries[1000].module_id, 1000);
  EXPECT_EQ(scene.queries.queries[1000].primitive, LastPrimitive(scene.field_primitives));
}

}  // namespace

}  // namespace lumvera
