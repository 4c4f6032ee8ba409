// Rays per second through a canopy of random small leaves: first hits only,
// and full scattering with leaf materials that reflect and transmit.
#include <benchmark/benchmark.h>

#include <random>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "light/shoot_from_above.h"
#include "light/test_light_scene.h"

namespace lumvera {

namespace {

// Leaves of about 0.1 x 0.1 with random tilt, spread through a 10 x 3 x 10
// crown over a black floor that stops every ray reaching the ground.
void MakeCanopy(LightScene& scene, int leaves) {
  UseTestSettings(scene);
  const float low[3] = {0, 0, 0};
  const float size[3] = {10, 4, 10};
  // About two leaves per cell.
  const int cells_across = leaves >= 100000 ? 60 : 28;
  UseGrid(scene, cells_across, cells_across / 3, cells_across, low, size);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < leaves; ++i) {
    const float base[3] = {0.2f + 9.6f * unit(random), 0.8f + 3.0f * unit(random),
                           0.2f + 9.6f * unit(random)};
    float v[9];
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) v[3 * k + c] = base[c] + 0.14f * (unit(random) - 0.5f);
    Primitive* prim = AddFieldPrimitive(scene, PRIM_TRIANGLE, 9, v);
    prim->materials[0] = &scene.settings.material_table[0];
    prim->materials[1] = &scene.settings.material_table[1];
    EnterIntoGrid(scene, prim);
  }
  AddHorizontalLeaf(scene, 0.01f, 0.01f, 9.99f, 9.99f, 0.1f, 2);
  scene.settings.material_count = 3;
}

// Default leaf sides: reflectance 0.35, transmittance 0.55, diffuse.
void UseLeafMaterials(FieldSettings& settings) {
  for (int side = 0; side < 2; ++side) {
    Material& m = settings.material_table[side];
    for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
      m.reflectance[s] = 0.35f;
      m.transmittance[s] = 0.55f;
    }
  }
}

void Shoot(benchmark::State& state, bool scatter) {
  LightScene scene;
  MakeCanopy(scene, static_cast<int>(state.range(0)));
  FieldSettings& settings = scene.settings;
  if (scatter) {
    UseLeafMaterials(settings);
    settings.maximum_depth = -1;
    settings.roulette_threshold = 0.05f;
  } else {
    settings.maximum_depth = 1;
  }
  // About 100 000 rays per run over the 10 x 10 box.
  settings.ray_density = 1000;
  const Grid& grid = scene.grid;
  const double rays = static_cast<double>(
      static_cast<std::uint32_t>((grid.bbox_max[0] - grid.bbox_min[0]) *
                                 (grid.bbox_max[2] - grid.bbox_min[2]) * settings.ray_density));
  scene.hits = 0;
  for (auto _ : state) {
    if (!ShootFromAbove(scene).ok()) state.SkipWithError("the shooting failed");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rays));
  state.counters["hits_per_ray"] =
      benchmark::Counter(static_cast<double>(scene.hits) / (state.iterations() * rays));
}

void BM_FirstHits(benchmark::State& state) { Shoot(state, false); }
void BM_FullScattering(benchmark::State& state) { Shoot(state, true); }

BENCHMARK(BM_FirstHits)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScattering)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace lumvera
