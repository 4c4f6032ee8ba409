// Test helper: one light scene of the test program's own, the short names its
// tests use for its parts, and the calls of the light model on it; settings
// at their defaults, an empty grid and black leaves, so that tests build
// small scenes without the specification file.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "geometry/grid.h"
#include "geometry/matrix_stack.h"
#include "geometry/primitive.h"
#include "geometry/primitive_file.h"
#include "geometry/trace_scene.h"
#include "light/light_scene.h"
#include "light/random.h"
#include "light/ray_blocks.h"
#include "light/scatter.h"
#include "light/shoot_from_above.h"
#include "light/shoot_from_sources.h"
#include "light/sky.h"
#include "light/trace_ray.h"
#include "light/walk_context.h"
#include "model/settings.h"
#include "tests/reference/cell_chains.h"

namespace lumvera {

// The test program's scene, and its parts by the names the tests use. Its
// messages go to the standard error stream, where the tests capture them.
inline LightScene& MakeTestLight() {
  static LightScene scene;
  scene.messages = [](MessageLevel, const std::string& text) { std::fputs(text.c_str(), stderr); };
  return scene;
}
inline LightScene& test_light = MakeTestLight();
inline FieldSettings& field_settings = test_light.settings;
inline Grid& grid = test_light.grid;
inline std::int64_t& hits = test_light.hits;
inline PrimitiveList& file_primitives = test_light.file_primitives;
inline PrimitiveList& field_primitives = test_light.field_primitives;
inline SkyTable& sky_table = test_light.sky;
inline RandomStream& random_stream = test_light.random;
inline RunPlace& current_run = test_light.run;
// The stack a test's transformations go on.
inline MatrixStack& MakeMatrixStack() {
  static MatrixStack stack;
  stack.messages = test_light.messages;
  return stack;
}
inline MatrixStack& matrix_stack = MakeMatrixStack();

// The light model's calls on the test scene. A failure fails the test.
inline void ExpectOk(const Status& status) {
  if (!status.ok()) {
    std::fprintf(stderr, "unexpected failure: %s\n", status.message.c_str());
    std::abort();
  }
}
inline void ShootFromAbove(Grid&) { ExpectOk(ShootFromAbove(test_light)); }
inline void ShootFromSources(Grid&) { ExpectOk(ShootFromSources(test_light)); }
inline std::int32_t TraceRay(Grid&, Ray& ray) {
  std::int32_t result = 0;
  ExpectOk(TraceRay(test_light, ray, &result));
  return result;
}
inline const TraceScene& CurrentTraceScene(Grid&) {
  ExpectOk(UpdateTraceScene(test_light));
  return test_light.trace;
}
inline WalkContext& SequentialWalk() { return SequentialWalk(test_light); }
inline void FlushWalk(WalkContext& walk, const TraceScene& scene) {
  FlushWalk(walk, scene, test_light.hits);
}
inline void SeedRandom(std::int32_t v) { SeedScene(test_light, v); }
inline std::uint32_t LastSeed() { return test_light.seed; }
inline double NextRandom() { return NextRandom(test_light.random); }
inline RandomStream BlockStream(const BlockKey& key) { return BlockStream(test_light.seed, key); }
inline bool ReadSkyFile(const char* name) {
  return ReadSkyFile(test_light.sky, name, test_light.messages);
}
inline bool ReadSkyStream(std::FILE* file, const char* name) {
  return ReadSkyStream(test_light.sky, file, name, test_light.messages);
}
inline bool SkyCanBeSampled() { return SkyCanBeSampled(test_light.sky, test_light.messages); }
inline const char* SkySamplingProblem(int* column) {
  return SkySamplingProblem(test_light.sky, column);
}
inline void SampleSkyDirection(RandomStream& random, float v[3], float xvec[3], float yvec[3]) {
  SampleSkyDirection(test_light.sky, random, v, xvec, yvec);
}
inline void SampleSkyDirection(float v[3], float xvec[3], float yvec[3]) {
  SampleSkyDirection(test_light.sky, test_light.random, v, xvec, yvec);
}
inline float LookupSky(const float dir[3]) {
  return LookupSky(test_light.sky, dir, test_light.messages);
}
inline float SampleLobeDirection(RandomStream& random, const float axis[3], float exponent,
                                 float result[3]) {
  return SampleLobeDirection(test_light.settings, test_light.messages, random, axis, exponent,
                             result);
}
inline void PickSourceDirection(RandomStream& random, bool from_sky, float dir[3], float xvec[3],
                                float yvec[3]) {
  PickSourceDirection(test_light.settings, test_light.sky, random, from_sky, dir, xvec, yvec);
}
inline bool EnterGrid(const Grid& g, float pt[3], const float dir[3]) {
  return EnterGrid(test_light.settings, g, pt, dir);
}
inline int SpectrumSampleCount() { return SpectrumSampleCount(test_light.settings); }
inline bool RaysInBlocks() { return RaysInBlocks(test_light.settings); }

// The geometry's calls with the test scene's settings and lists.
inline int AddPrimitive(std::uint8_t type, int n, PrimitiveList& list, const float* values) {
  return AddPrimitive(test_light.settings, test_light.messages, type, n, list, values).ok() ? 1 : 0;
}
inline void AddToGrid(Grid& g, Primitive* prim) {
  AddToGrid(test_light.settings, test_light.messages, g, prim);
}
inline void FillGrid(Grid& g) {
  FillGrid(test_light.settings, test_light.messages, g, test_light.file_primitives);
}
inline void PrimitiveBox(const Primitive& prim, float box[6], Grid& g) {
  PrimitiveBox(test_light.settings, test_light.messages, prim, box, g);
}
inline void ResetFieldPrimitives() { ResetPrimitiveList(test_light.field_primitives); }
inline void ResetAllPrimitives() {
  ResetPrimitiveList(test_light.file_primitives);
  ResetPrimitiveList(test_light.field_primitives);
}
inline void FreeAllPrimitives() {
  FreePrimitiveList(test_light.file_primitives);
  FreePrimitiveList(test_light.field_primitives);
}
inline PrimitiveTarget TestPrimitiveTarget() {
  return {&test_light.settings, &test_light.file_primitives, &test_light.field_primitives, {},
          test_light.messages,  test_light.preprocess};
}
inline int ReadPrimitiveFile(const char* name, int reset) {
  PrimitiveTarget target = TestPrimitiveTarget();
  return ReadPrimitiveFile(name, reset, target);
}
inline void ReadPreprocessedPrimitives(std::string_view text, int reset) {
  PrimitiveTarget target = TestPrimitiveTarget();
  ReadPreprocessedPrimitives(text, reset, target);
}
inline void ResetMatrixStack() { ResetMatrixStack(matrix_stack); }
inline int PushMatrix() { return PushMatrix(matrix_stack); }
inline int PopMatrix() { return PopMatrix(matrix_stack); }
inline void GetMatrix(float* out) { GetMatrix(matrix_stack, out); }
inline void MultMatrix(const Matrix4 m) { MultMatrix(matrix_stack, m); }
inline void Translate(const float t[3]) { Translate(matrix_stack, t); }
inline void Scale(const float s[3]) { Scale(matrix_stack, s); }
inline void Rotate(const float r[4]) { Rotate(matrix_stack, r); }

// The grid opened for a step and closed, as the field does between steps.
inline bool AllocateGridCells(Grid& g) {
  OpenGrid(g);
  return true;
}
inline void FreeGridCells(Grid& g) { CloseGrid(g); }

// The reference chains of the test scene's grid, made anew whenever the grid
// changed; their items stay put until then.
inline const CellChains& GridChains() {
  static CellChains chains;
  static std::uint64_t built = 0;
  if (built != grid.generation + 1) {
    BuildCellChains(grid, chains);
    built = grid.generation + 1;
  }
  return chains;
}

namespace test_scene {

inline void UseDefaultSettings() {
  field_settings = FieldSettings{};
  FieldSettings& s = field_settings;
  s.remove_objects = true;
  s.maximum_depth = 3;
  s.ray_density = 500.0f;
  s.roulette_kill_probability = 0.7f;
  s.reflectance_model = REFLECTANCE_PARCINOPY;
  s.spectrum_samples = 1;
  for (SourceSpectrumSample& sample : s.source_spectrum) sample = {660.0f, 1.0f};
  s.material_count = 2;  // both leaf sides black
  s.material_parameter = -1;
  s.number_of_runs = 1;
  s.version = 1.0f;
  hits = 0;
  SeedRandom(1);
}

// An empty grid of nx x ny x nz cells over the box from `low` of size `size`.
inline void UseGrid(int nx, int ny, int nz, const float low[3], const float size[3]) {
  grid.grid_size[0] = nx;
  grid.grid_size[1] = ny;
  grid.grid_size[2] = nz;
  for (int i = 0; i < 3; ++i) {
    grid.position[i] = low[i];
    grid.domain_size[i] = size[i];
  }
  PrepareGrid(grid);
  OpenGrid(grid);
  ResetAllPrimitives();
}

// A horizontal rectangle at height y from (x0, z0) to (x1, z1), normal up,
// with the given material on both sides; entered into the grid.
inline Primitive* AddHorizontalLeaf(float x0, float z0, float x1, float z1, float y,
                                    int material = 0) {
  const float v[12] = {x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
  AddPrimitive(PRIM_POLYGON, 12, field_primitives, v);
  Primitive* prim = LastPrimitive(field_primitives);
  prim->materials[0] = &field_settings.material_table[material];
  prim->materials[1] = &field_settings.material_table[material];
  AddToGrid(grid, prim);
  return prim;
}

}  // namespace test_scene

}  // namespace lumvera
