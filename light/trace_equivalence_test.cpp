// The tracing structure against the grid's own chains: the first hit of every
// ray, primitive and distance, is the one the chain walk finds. The chain walk
// here is the one the program used before, kept as the reference: cell by
// cell over the linked lists, every candidate tested with IntersectPrimitive.
// The two may part only where the walk's rules leave room: two primitives at
// exactly the same distance, or a hit within the search tolerance of a face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "geometry/grid.h"
#include "geometry/intersect.h"
#include "geometry/primitive.h"
#include "geometry/trace_scene.h"
#include "geometry/vector.h"
#include "light/test_light_scene.h"
#include "light/trace_ray.h"
#include "light/walk_context.h"
#include "tests/reference/chain_walk.h"

namespace lumvera {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int RAYS_PER_CASE = 10000;  // the instrumented walk is many times slower
#else
constexpr int RAYS_PER_CASE = 250000;  // four cases: a million rays
#endif

struct Scene {
  const char* name;
  bool periodic;
  bool vertical;  // rays straight down from the top, as from above; else any direction
};

// Leaves (two triangles each) of random size and tilt, a ground and two
// walls from the obstacle kind of polygon; unless `inside`, some leaves reach
// out of the domain on the sides. (A periodic canopy keeps its leaves inside:
// one reaching out of a side is struck beyond the face a ray wraps through
// only if a cell the ray crossed before lists it, which depends on the cells.)
void BuildCanopy(LightScene& light, std::mt19937& random, bool inside) {
  UseTestSettings(light);
  const float low[3] = {0, 0, 0};
  const float size[3] = {4, 2, 4};
  UseGrid(light, 16, 8, 16, low, size);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  AddHorizontalLeaf(light, 0, 0, 4, 4, 0.01f);
  const float wall_a[12] = {0.3f, 0, 0, 0.3f, 2, 0, 0.3f, 2, 1.5f, 0.3f, 0, 1.5f};
  const float wall_b[12] = {1, 0, 3.7f, 1, 1.2f, 3.7f, 3, 1.2f, 3.7f, 3, 0, 3.7f};
  for (const float* wall : {wall_a, wall_b})
    EnterIntoGrid(light, AddFieldPrimitive(light, PRIM_POLYGON, 12, wall));
  for (int i = 0; i < 3000; ++i) {
    const float spread = inside ? 3.6f : 4.2f;
    const float from = inside ? 0.2f : -0.1f;
    const float c[3] = {from + spread * unit(random), 0.2f + 1.7f * unit(random),
                        from + spread * unit(random)};
    const float half = 0.02f + 0.08f * unit(random);
    float u[3] = {unit(random) - 0.5f, 0.3f * (unit(random) - 0.5f), unit(random) - 0.5f};
    float v[3] = {u[2], 0.5f * (unit(random) - 0.5f), -u[0]};
    Normalize(u);
    Normalize(v);
    float corner[4][3];
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 3; ++j) corner[k][j] = c[j] + half * (su[k] * u[j] + sv[k] * v[j]);
    const int fan[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const int* tri : fan) {
      float t[9];
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) t[3 * k + j] = corner[tri[k]][j];
      EnterIntoGrid(light, AddFieldPrimitive(light, PRIM_TRIANGLE, 9, t));
    }
  }
}

Ray RandomRay(std::mt19937& random, bool vertical) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Ray ray = {};
  if (vertical) {
    ray.pt[0] = 4 * unit(random);
    ray.pt[1] = 2 - 0.0001f;
    ray.pt[2] = 4 * unit(random);
    ray.dir[1] = -1;
    return ray;
  }
  for (int i = 0; i < 3; ++i) ray.pt[i] = (i == 1 ? 2 : 4) * unit(random);
  // A direction uniform on the sphere.
  const float z = 2 * unit(random) - 1;
  const float phi = 6.2831853f * unit(random);
  const float r = std::sqrt(1 - z * z);
  ray.dir[0] = r * std::cos(phi);
  ray.dir[1] = z;
  ray.dir[2] = r * std::sin(phi);
  return ray;
}

TEST(TraceEquivalenceTest, FirstHitsMatchTheChainWalkRayByRay) {
  const Scene scenes[] = {
      {"vertical rays", false, true},
      {"oblique rays", false, false},
      {"periodic canopy, vertical rays", true, true},
      {"periodic canopy, oblique rays", true, false},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    std::mt19937 random(29);
    LightScene light;
    BuildCanopy(light, random, scene.periodic);
    light.settings.periodic_canopy = scene.periodic;
    ASSERT_TRUE(UpdateTraceScene(light).ok());
    const TraceScene& traced = light.trace;
    WalkContext& walk = SequentialWalk(light);
    ChainWalk chains(light.grid, light.settings.periodic_canopy);
    int hit_count = 0, ties = 0, tolerance = 0;
    for (int r = 0; r < RAYS_PER_CASE; ++r) {
      const Ray ray = RandomRay(random, scene.vertical);
      const Hit before = chains.FirstHit(ray);
      std::uint32_t record = NO_RECORD;
      float t = 0;
      const bool now = FirstHit(traced, walk, ray, &record, &t);
      const Primitive* prim = now ? traced.primitives[record] : nullptr;
      if (prim == before.prim && (prim == nullptr || t == before.t)) {
        hit_count += prim != nullptr;
        continue;
      }
      if (prim != nullptr && before.prim != nullptr && t == before.t) {
        ++ties;
      } else if (prim != nullptr && before.prim != nullptr &&
                 std::fabs(t - before.t) <= SEARCH_TOLERANCE) {
        ++tolerance;
      } else {
        ADD_FAILURE() << "ray " << r << " from (" << ray.pt[0] << "," << ray.pt[1] << ","
                      << ray.pt[2] << ") dir (" << ray.dir[0] << "," << ray.dir[1] << ","
                      << ray.dir[2] << "): chains " << before.prim << " at " << before.t
                      << ", tracing " << prim << " at " << t;
        return;
      }
    }
    std::printf(
        "%s: %d rays, %d hits; differences: %d exact ties, %d within the search "
        "tolerance\n",
        scene.name, RAYS_PER_CASE, hit_count, ties, tolerance);
    EXPECT_GT(hit_count, RAYS_PER_CASE / 4);  // the scenes are struck, not missed
    EXPECT_LE(ties + tolerance, RAYS_PER_CASE / 10000);
  }
}

}  // namespace

}  // namespace lumvera
