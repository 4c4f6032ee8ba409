// Test helper: settings at their defaults, an empty grid and black leaves,
// so that shooting tests build small scenes without the specification file.
#pragma once

#include <cstring>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/random.h"
#include "model/settings.h"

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
  // The old chains are freed with the old size.
  if (grid.cells != nullptr) FreeGridCells(grid);
  grid.grid_size[0] = nx;
  grid.grid_size[1] = ny;
  grid.grid_size[2] = nz;
  for (int i = 0; i < 3; ++i) {
    grid.position[i] = low[i];
    grid.domain_size[i] = size[i];
  }
  PrepareGrid(grid);
  AllocateGridCells(grid);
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
