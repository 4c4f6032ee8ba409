// Entering 100 000 random small triangles into a 50 x 20 x 50 grid, and the
// refill of the grid with the same triangles as obstacles.
#include <benchmark/benchmark.h>

#include <random>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/light_scene.h"

namespace lumvera {

namespace {

constexpr int TRIANGLES = 100000;

void MakeGrid(Grid& grid) {
  grid = {};
  grid.grid_size[0] = 50;
  grid.grid_size[1] = 20;
  grid.grid_size[2] = 50;
  grid.domain_size[0] = 100.0f;
  grid.domain_size[1] = 40.0f;
  grid.domain_size[2] = 100.0f;
  PrepareGrid(grid);
}

// Triangles of about 0.2 units, well inside the domain.
void MakeTriangles(const LightScene& scene, PrimitiveList& list) {
  std::mt19937 random(42);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < TRIANGLES; i++) {
    float v[9];
    const float base[3] = {1 + 98 * unit(random), 1 + 38 * unit(random), 1 + 98 * unit(random)};
    for (int k = 0; k < 3; k++)
      for (int c = 0; c < 3; c++) v[3 * k + c] = base[c] + 0.2f * (unit(random) - 0.5f);
    AddPrimitive(scene.settings, scene.messages, PRIM_TRIANGLE, 9, list, v);
  }
}

void BM_AddToGrid(benchmark::State& state) {
  LightScene scene;
  Grid& grid = scene.grid;
  ResetPrimitiveList(scene.field_primitives);
  MakeGrid(grid);
  MakeTriangles(scene, scene.field_primitives);
  for (auto _ : state) {
    state.PauseTiming();
    OpenGrid(grid);
    state.ResumeTiming();
    for (PrimitiveBlock* block = scene.field_primitives.first; block; block = block->next)
      for (int i = 0; i < block->count; i++)
        AddToGrid(scene.settings, scene.messages, grid, &block->prims[i]);
    state.PauseTiming();
    CloseGrid(grid);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * TRIANGLES);
}

// A whole rebuild as at every step: cells freed and made again, then FillGrid.
void BM_RebuildAndFillGrid(benchmark::State& state) {
  LightScene scene;
  Grid& grid = scene.grid;
  ResetPrimitiveList(scene.file_primitives);
  MakeGrid(grid);
  MakeTriangles(scene, scene.file_primitives);
  OpenGrid(grid);
  for (auto _ : state) {
    OpenGrid(grid);
    FillGrid(scene.settings, scene.messages, grid, scene.file_primitives);
  }
  state.SetItemsProcessed(state.iterations() * TRIANGLES);
}

BENCHMARK(BM_AddToGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildAndFillGrid)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace lumvera
