// A light scene's own upkeep: its seed, its tracing structure and its memory.
#include "light/light_scene.h"

#include <cstdlib>

namespace lumvera {

LightScene::~LightScene() { FreeLightScene(*this); }

void SeedScene(LightScene& scene, std::int32_t seed) {
  // Kept unsigned for the block streams; a negative seed wraps.
  scene.seed = static_cast<std::uint32_t>(seed);
  SeedRandom(scene.random, seed);
}

Status UpdateTraceScene(LightScene& scene) {
  // A stored value of generation+1 means the structure is current and no rebuild happens; 0 means
  // it was never built.
  if (scene.trace_generation == scene.grid.generation + 1) return {};
  Status status = BuildTraceScene(scene.grid, scene.trace);
  // A failed build resets the mark to 0, so the next call tries again.
  scene.trace_generation = status.ok() ? scene.grid.generation + 1 : 0;
  return status;
}

void FreeLightScene(LightScene& scene) {
  FreePrimitiveList(scene.file_primitives);
  FreePrimitiveList(scene.field_primitives);
  CloseGrid(scene.grid);
  scene.trace = TraceScene{};
  scene.trace_generation = 0;
  FreeSkyTable(scene.sky);
  std::free(scene.queries.queries);
  scene.queries = QueryList{};
  scene.sequential_walk = WalkContext{};
  scene.worker_walks.clear();
}

}  // namespace lumvera
