// Intersections per second of rays against triangles and four-sided polygons,
// for rays that hit and rays that miss inside the primitive's plane.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/intersect.h"
#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "tests/reference/cell_chains.h"

namespace lumvera {

namespace {

constexpr int COUNT = 4096;  // primitives and rays cycled through

struct RayCase {
  float origin[3];
  float direction[3];
};

// Random unit-sized primitives, each with a ray aimed inside it (hit) or past
// one of its edges within its plane's reach (miss); the primitives are held
// by the light scene's list.
struct Scene {
  LightScene light;
  std::vector<const Primitive*> prims;
  std::vector<RayCase> rays;
};

void MakeScene(Scene& scene, std::uint8_t type, bool hit) {
  PrimitiveList& list = scene.light.field_primitives;
  ResetPrimitiveList(list);
  std::mt19937 random(type * 2 + hit);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < COUNT; i++) {
    float v[12];
    for (int c = 0; c < 3; c++) {
      const float base = unit(random);
      const float a = unit(random) - 0.5f;
      const float b = unit(random) - 0.5f;
      // A parallelogram (or its first half): convex and planar.
      v[c] = base;
      v[3 + c] = base + a;
      v[6 + c] = base + a + b;
      v[9 + c] = base + b;
    }
    if (type == PRIM_TRIANGLE) {
      for (int c = 0; c < 3; c++) v[6 + c] = v[9 + c];
    }
    AddPrimitive(scene.light.settings, scene.light.messages, type, type == PRIM_POLYGON ? 12 : 9,
                 list, v);
    const Primitive* prim = LastPrimitive(list);
    // A target inside (weights summing below 1) or beyond the far side.
    const float w1 = hit ? 0.3f : 0.9f;
    const float w2 = hit ? 0.3f : 0.9f;
    RayCase ray;
    for (int c = 0; c < 3; c++) {
      const float target = v[c] + w1 * (v[3 + c] - v[c]) + w2 * (v[6 + c] - v[c]);
      ray.origin[c] = target + prim->normal[c] * 2 + (unit(random) - 0.5f);
      ray.direction[c] = target - ray.origin[c];
    }
    scene.prims.push_back(prim);
    scene.rays.push_back(ray);
  }
}

void BM_Intersect(benchmark::State& state, std::uint8_t type, bool hit) {
  Scene scene;
  MakeScene(scene, type, hit);
  int i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const RayCase& ray = scene.rays[i];
    float normal[3];
    const float t = IntersectPrimitive(ray.origin, ray.direction, 10.0f, scene.prims[i], normal);
    found += t > 0;
    benchmark::DoNotOptimize(t);
    i = (i + 1) & (COUNT - 1);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_fraction"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(BM_Intersect, triangle_hit, PRIM_TRIANGLE, true);
BENCHMARK_CAPTURE(BM_Intersect, triangle_miss, PRIM_TRIANGLE, false);
BENCHMARK_CAPTURE(BM_Intersect, quad_hit, PRIM_POLYGON, true);
BENCHMARK_CAPTURE(BM_Intersect, quad_miss, PRIM_POLYGON, false);

}  // namespace

}  // namespace lumvera
