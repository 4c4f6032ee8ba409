// One light simulation's state: its settings, its domain and primitives, its
// tracing structure, sky table and queries, the sequential random stream and
// what a step counts. The light model reads and writes nothing else, so one
// process may hold several and light each on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "geometry/trace_scene.h"
#include "light/light_balance.h"
#include "light/light_tallies.h"
#include "light/progress.h"
#include "light/random.h"
#include "light/sky.h"
#include "light/walk_context.h"
#include "lumvera/message.h"
#include "lumvera/preprocess.h"
#include "lumvera/status.h"
#include "model/query.h"
#include "model/settings.h"

namespace lumvera {

struct BlockShare;

// The step and the run of the light simulation going on, which the blocks'
// streams depend on; set by whoever runs it.
struct RunPlace {
  std::uint32_t step;
  std::uint32_t run;
};

struct LightScene {
  FieldSettings settings = {};
  Grid grid = {};
  PrimitiveList file_primitives = {};   // the obstacles, kept from step to step
  PrimitiveList field_primitives = {};  // the step's own, dropped at every rebuild
  TraceScene trace;
  // One more than the grid generation the tracing structure was built from;
  // 0 while it was never built.
  std::uint64_t trace_generation = 0;
  SkyTable sky = {};
  QueryList queries = {};
  RandomStream random = {};  // the sequential stream; starts at 0 without a seed
  std::uint32_t seed = 0;    // the last seed, 0 when none: what block streams start from
  RunPlace run = {0, 0};
  std::int64_t hits = 0;   // ray-surface interactions of the step, over all its runs
  std::uint64_t rays = 0;  // rays traced, over the runs since whoever counts last set it to 0
  // Set by a caller that wants the light balance of its steps: the light
  // that entered, left through the top and first struck each record.
  bool counts_balance = false;
  LightBalance balance = {};
  // Exact counts of the light of the pass of rays going on.
  LightTallies tallies;
  WalkContext sequential_walk = {};
  std::vector<WalkContext> worker_walks;  // one per thread, kept from run to run
  RayProgress progress = {};
  // Set by a caller that wants the step given up; read between blocks and
  // between a thousand rays or so of a sequential pass.
  const std::atomic<bool>* stop = nullptr;
  // Set when several processes share the step's blocks; not owned.
  const BlockShare* share = nullptr;

  // Told everything the light model has to say while this scene is read,
  // built and lit; called from one thread at a time.
  MessageSink messages;
  // Makes the text of the obstacle files the light model names; none reads
  // them as they are.
  Preprocessor preprocess;

  LightScene() = default;
  LightScene(const LightScene&) = delete;
  LightScene& operator=(const LightScene&) = delete;
  ~LightScene();
};

// Seeds the sequential stream and the block streams.
void SeedScene(LightScene& scene, std::int32_t seed);

// The tracing structure of the grid's entries, built anew only when the grid
// or its primitives changed since it was last built.
Status UpdateTraceScene(LightScene& scene);

// Whether the caller asked for the step to be given up.
inline bool StopAsked(const LightScene& scene) {
  return scene.stop != nullptr && scene.stop->load(std::memory_order_relaxed);
}

// The balance the scene's walks book into: none unless asked, nor for rays
// from objects, which carry the sky back and not light in.
inline LightBalance* CountedBalance(LightScene& scene) {
  return scene.counts_balance && !scene.settings.rays_from_objects ? &scene.balance : nullptr;
}

// Frees everything the scene holds and leaves it as a new one is, its
// settings aside.
void FreeLightScene(LightScene& scene);

}  // namespace lumvera
