// Steps of the 100 000-leaf canopy of the tracer comparison with full
// scattering and a million vertical rays, lit by Lumvera-mpi's ranks: the
// wall time per step and the bytes each rank receives. Run under mpirun:
//   mpirun -n RANKS mpi_step_bench THREADS [STEPS]
// Rank 0 alone also gives the parts of the model on paper: the time to build
// the tracing structure, the bytes a step sends per primitive, the rays per
// second of one core and the bytes of the blocks' results.
#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/leaf_canopy.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "light/light_step.h"
#include "mpi/field_ranks.h"
#include "mpi/mpi_ranks.h"
#include "mpi/scene_wire.h"
#include "specification/directive_table.h"

using namespace lumvera;

namespace {

constexpr int LEAVES = 100000;
constexpr double RAYS = 1e6;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The canopy on a 100 x 50 x 100 grid; leaves that reflect 0.35 and transmit
// 0.55 on both sides, followed until the roulette ends them.
void MakeCanopy(LightScene& scene, int threads) {
  SetDefaultSettings(scene);
  FieldSettings& settings = scene.settings;
  settings.threads = threads;
  settings.verbose = 0;
  settings.maximum_depth = -1;
  settings.roulette_threshold = 0.05f;
  settings.roulette_kill_probability = 0.5f;
  for (int side = 0; side < 2; ++side) {
    for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
      settings.material_table[side].reflectance[s] = 0.35f;
      settings.material_table[side].transmittance[s] = 0.55f;
    }
  }
  settings.ray_density =
      static_cast<float>(RAYS / (leaf_canopy::DOMAIN_SIZE[0] * leaf_canopy::DOMAIN_SIZE[2]));
  Grid& grid = scene.grid;
  const int size[3] = {100, 50, 100};
  for (int i = 0; i < 3; ++i) {
    grid.grid_size[i] = size[i];
    grid.position[i] = 0;
    grid.domain_size[i] = leaf_canopy::DOMAIN_SIZE[i];
  }
  PrepareGrid(grid);
  OpenGrid(grid);
  ResetPrimitiveList(scene.field_primitives);
  const std::vector<float> triangles = leaf_canopy::Triangles(LEAVES, 0.02f);
  for (std::size_t t = 0; t + 9 <= triangles.size(); t += 9) {
    AddPrimitive(settings, {}, PRIM_TRIANGLE, 9, scene.field_primitives, &triangles[t]);
    Primitive* prim = LastPrimitive(scene.field_primitives);
    prim->materials[1] = &settings.material_table[1];
    AddToGrid(settings, {}, grid, prim);
  }
}

}  // namespace

int main(int argc, char** argv) {
  MpiRanks ranks = {};
  if (!StartRanks(&argc, &argv, FieldBuildId(), ranks)) return 1;
  const int threads = argc > 1 ? std::atoi(argv[1]) : 1;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 3;
  const BlockShare share = RankShare(ranks);
  static LightScene scene;
  scene.share = ranks.ranks > 1 ? &share : nullptr;
  if (ranks.rank != 0) {
    ServeSteps(scene);
    const RankTraffic& traffic = Traffic();
    std::printf("rank %d received %.1f MB of scenes per step\n", ranks.rank,
                traffic.step_bytes / 1e6 / steps);
    EndRanks();
    return 0;
  }
  MakeCanopy(scene, threads);
  std::vector<char> bytes;
  PackStepScene(scene, bytes);
  double build = Now();
  UpdateTraceScene(scene);
  build = Now() - build;
  std::printf(
      "%d ranks x %d threads, %zu primitives: a step's scene is %.1f MB (%.1f bytes a "
      "primitive); the tracing structure builds in %.3f s\n",
      ranks.ranks, threads, scene.grid.entries.size(), bytes.size() / 1e6,
      static_cast<double>(bytes.size()) / scene.grid.entries.size(), build);
  double total = 0;
  for (int step = 0; step < steps; ++step) {
    scene.run.step = static_cast<std::uint32_t>(step);
    scene.hits = 0;
    scene.rays = 0;
    // Every step's scene is new to the ranks: rank 0 builds its structure again too.
    ++scene.grid.generation;
    const double start = Now();
    Status status = RunLightStep(scene);
    const double seconds = Now() - start;
    if (!status.ok()) std::fprintf(stderr, "%s\n", status.message.c_str());
    total += seconds;
    std::printf("step %d: %.3f s, %llu rays, %lld hits, %.2f M rays/s\n", step, seconds,
                static_cast<unsigned long long>(scene.rays), static_cast<long long>(scene.hits),
                scene.rays / seconds / 1e6);
  }
  const RankTraffic& traffic = Traffic();
  std::printf(
      "mean %.3f s a step; rank 0 received %.1f MB of block results per step (%.1f bytes "
      "a ray)\n",
      total / steps, traffic.block_bytes / 1e6 / steps,
      static_cast<double>(traffic.block_bytes) / steps / RAYS);
  EndSteps(ranks);
  EndRanks();
  return 0;
}
