// The hits of a beam against the single-ray search: every ray of a beam gets
// exactly what NearestHit gives it alone, record, primitive, distance and
// normal bit for bit, whatever the spread of the beam's origins, its
// direction, each ray's limit and excluded record.
#include "geometry/beam_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/leaf_canopy.h"
#include "geometry/nearest_hit.h"
#include "geometry/primitive.h"
#include "geometry/trace_scene.h"
#include "geometry/vector.h"
#include "light/light_scene.h"
#include "light/test_light_scene.h"

namespace lumvera {

namespace {

enum class SceneKind {
  kLeafCanopy,       // tilted square leaves of two triangles each
  kMixedPolygons,    // quads and triangles facing every way, walls among them
  kCoincidentPairs,  // every quad twice at one place: hits at equal distances
  kFewPrimitives,    // a hierarchy of one leaf
};

constexpr float DOMAIN_LOW[3] = {0, 0, 0};
constexpr float DOMAIN_SIZE[3] = {2, 1, 2};

void AddTriangle(LightScene& light, const float v[9]) {
  EnterIntoGrid(light, AddFieldPrimitive(light, PRIM_TRIANGLE, 9, v));
}

// A planar quad (or its first triangle) about `c` spanned by u and v.
void AddSpanned(LightScene& light, const float c[3], const float u[3], const float v[3],
                bool triangle) {
  const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
  float corners[12];
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 3; ++j) corners[3 * k + j] = c[j] + su[k] * u[j] + sv[k] * v[j];
  if (triangle) {
    AddTriangle(light, corners);
  } else {
    EnterIntoGrid(light, AddFieldPrimitive(light, PRIM_POLYGON, 12, corners));
  }
}

void BuildScene(LightScene& light, SceneKind kind, std::mt19937& random) {
  UseTestSettings(light);
  UseGrid(light, 10, 5, 10, DOMAIN_LOW, DOMAIN_SIZE);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  switch (kind) {
    case SceneKind::kLeafCanopy: {
      const std::vector<float> triangles = leaf_canopy::Triangles(3000, 0.05f, 17);
      for (std::size_t t = 0; t + 9 <= triangles.size(); t += 9) AddTriangle(light, &triangles[t]);
      break;
    }
    case SceneKind::kMixedPolygons:
    case SceneKind::kCoincidentPairs: {
      const int count = kind == SceneKind::kMixedPolygons ? 2500 : 800;
      for (int i = 0; i < count; ++i) {
        const float c[3] = {0.1f + 1.8f * unit(random), 0.1f + 0.8f * unit(random),
                            0.1f + 1.8f * unit(random)};
        const float size = 0.01f + 0.06f * unit(random);
        float u[3], v[3];
        // A fifth are walls: upright, so projected on x or z rather than y.
        if (i % 5 == 0) {
          const float a = 6.2831853f * unit(random);
          const float uu[3] = {std::cos(a), 0, std::sin(a)}, vv[3] = {0, 1, 0};
          std::memcpy(u, uu, sizeof u);
          std::memcpy(v, vv, sizeof v);
        } else {
          const float uu[3] = {unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f};
          std::memcpy(u, uu, sizeof u);
          const float ww[3] = {unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f};
          CrossProduct(u, ww, v);
          Normalize(u);
          Normalize(v);
        }
        for (int j = 0; j < 3; ++j) {
          u[j] *= size;
          v[j] *= size;
        }
        const bool triangle = kind == SceneKind::kMixedPolygons && i % 2 == 1;
        AddSpanned(light, c, u, v, triangle);
        if (kind == SceneKind::kCoincidentPairs) AddSpanned(light, c, u, v, triangle);
      }
      break;
    }
    case SceneKind::kFewPrimitives: {
      // A floor, a tilted triangle above it and a wall across both.
      const float floor_at[3] = {1, 0.3f, 1}, floor_u[3] = {0.8f, 0, 0}, floor_v[3] = {0, 0, 0.8f};
      AddSpanned(light, floor_at, floor_u, floor_v, false);
      const float roof_at[3] = {1.1f, 0.6f, 0.9f}, roof_u[3] = {0.7f, 0.2f, 0},
                  roof_v[3] = {0, 0, 0.7f};
      AddSpanned(light, roof_at, roof_u, roof_v, true);
      const float wall_at[3] = {0.7f, 0.5f, 1}, wall_u[3] = {0, 0, 0.9f}, wall_v[3] = {0, 0.4f, 0};
      AddSpanned(light, wall_at, wall_u, wall_v, false);
      break;
    }
  }
}

enum class Heading { kDown, kUp, kOblique, kNoZ, kNoX, kAlongX };
enum class Spread { kClose, kFar };

struct BeamCase {
  const char* name;
  Heading heading;
  Spread spread;
};

void PickDirection(Heading heading, std::mt19937& random, float dir[3]) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float a = 6.2831853f * unit(random);
  const float down = -(0.2f + 0.8f * unit(random));
  switch (heading) {
    case Heading::kDown:
      dir[0] = 0, dir[1] = -1, dir[2] = 0;
      return;
    case Heading::kUp:
      dir[0] = 0, dir[1] = 1, dir[2] = 0;
      return;
    case Heading::kOblique:
      dir[0] = std::cos(a), dir[1] = down, dir[2] = std::sin(a);
      break;
    case Heading::kNoZ:
      dir[0] = std::cos(a), dir[1] = down, dir[2] = 0;
      break;
    case Heading::kNoX:
      dir[0] = 0, dir[1] = down, dir[2] = std::sin(a);
      break;
    case Heading::kAlongX:
      dir[0] = unit(random) < 0.5f ? -1 : 1, dir[1] = 0, dir[2] = 0;
      return;
  }
  Normalize(dir);
}

void ExpectSame(const Nearest& beam, const Nearest& alone) {
  EXPECT_EQ(beam.record, alone.record);
  EXPECT_EQ(beam.primitive, alone.primitive);
  std::uint32_t a, b;
  std::memcpy(&a, &beam.distance, sizeof a);
  std::memcpy(&b, &alone.distance, sizeof b);
  EXPECT_EQ(a, b) << "distances " << beam.distance << " and " << alone.distance;
  if (alone.record != NO_RECORD) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(beam.normal[i], alone.normal[i]);
  }
}

TEST(BeamSearch, EveryRayGetsWhatItsOwnSearchFinds) {
  struct SceneCase {
    const char* name;
    SceneKind kind;
    double least_hit;  // the share of rays that strike something, at least
  };
  const SceneCase scenes[] = {
      {"leaf canopy", SceneKind::kLeafCanopy, 0.2},
      {"mixed polygons", SceneKind::kMixedPolygons, 0.2},
      {"coincident pairs", SceneKind::kCoincidentPairs, 0.2},
      {"few primitives", SceneKind::kFewPrimitives, 0.2},
  };
  const BeamCase cases[] = {
      {"down, close", Heading::kDown, Spread::kClose},
      {"down, far apart", Heading::kDown, Spread::kFar},
      {"up, close", Heading::kUp, Spread::kClose},
      {"oblique, close", Heading::kOblique, Spread::kClose},
      {"oblique, far apart", Heading::kOblique, Spread::kFar},
      {"no z component, close", Heading::kNoZ, Spread::kClose},
      {"no z component, far apart", Heading::kNoZ, Spread::kFar},
      {"no x component, far apart", Heading::kNoX, Spread::kFar},
      {"along x, close", Heading::kAlongX, Spread::kClose},
      {"along x, far apart", Heading::kAlongX, Spread::kFar},
  };
  constexpr int BEAMS_PER_CASE = 300;
  for (const SceneCase& sc : scenes) {
    SCOPED_TRACE(sc.name);
    std::mt19937 random(41);
    LightScene light;
    BuildScene(light, sc.kind, random);
    ASSERT_TRUE(UpdateTraceScene(light).ok());
    const TraceScene& scene = light.trace;
    ASSERT_FALSE(scene.nodes.empty());
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    long hit_count = 0, excluded_count = 0, rays = 0;
    for (const BeamCase& c : cases) {
      SCOPED_TRACE(c.name);
      for (int b = 0; b < BEAMS_PER_CASE; ++b) {
        Beam beam;
        beam.count = 1 + static_cast<int>(random() % BEAM_RAYS);
        PickDirection(c.heading, random, beam.direction);
        // Close origins lie within a few millimetres of a centre anywhere in
        // the domain; far ones anywhere, so the beam spans the whole scene.
        const float centre[3] = {DOMAIN_SIZE[0] * unit(random), DOMAIN_SIZE[1] * unit(random),
                                 DOMAIN_SIZE[2] * unit(random)};
        for (int r = 0; r < beam.count; ++r) {
          for (int i = 0; i < 3; ++i)
            beam.origin[r][i] = c.spread == Spread::kClose
                                    ? centre[i] + 0.004f * (unit(random) - 0.5f)
                                    : DOMAIN_SIZE[i] * unit(random);
          beam.limit[r] = unit(random) < 0.5f ? scene.max_length : 1.5f * unit(random);
          beam.excluded[r] = NO_RECORD;
          // A third of the rays leave out what they would strike, as a ray
          // leaving a leaf does; some others a record they never strike.
          const int pick = static_cast<int>(random() % 6);
          if (pick < 2) {
            beam.excluded[r] =
                NearestHit(scene, beam.origin[r], beam.direction, beam.limit[r], NO_RECORD).record;
            excluded_count += beam.excluded[r] != NO_RECORD;
          } else if (pick == 2) {
            beam.excluded[r] = static_cast<std::uint32_t>(random() % scene.primitives.size());
          }
        }
        // The counting search is the one without AVX, on any processor.
        Nearest hits[BEAM_RAYS], counted[BEAM_RAYS];
        BeamNearestHits(scene, beam, hits);
        TraversalCounts counts;
        CountedBeamNearestHits(scene, beam, counted, counts);
        for (int r = 0; r < beam.count; ++r) {
          const Nearest alone =
              NearestHit(scene, beam.origin[r], beam.direction, beam.limit[r], beam.excluded[r]);
          SCOPED_TRACE(testing::Message() << "beam " << b << " ray " << r << " of " << beam.count
                                          << " from (" << beam.origin[r][0] << ", "
                                          << beam.origin[r][1] << ", " << beam.origin[r][2] << ")");
          ExpectSame(hits[r], alone);
          ExpectSame(counted[r], alone);
          hit_count += alone.record != NO_RECORD;
          ++rays;
        }
        if (HasFailure()) return;
      }
    }
    // The cases reach what they are meant to: hits, and hits left out.
    EXPECT_GT(hit_count, sc.least_hit * rays);
    EXPECT_GT(excluded_count, sc.least_hit / 4 * rays);
  }
}

TEST(BeamSearch, AnEmptySceneHitsNothing) {
  LightScene light;
  UseTestSettings(light);
  UseGrid(light, 4, 2, 4, DOMAIN_LOW, DOMAIN_SIZE);
  ASSERT_TRUE(UpdateTraceScene(light).ok());
  const TraceScene& scene = light.trace;
  Beam beam = {{0, -1, 0}, 2, {{1, 1, 1}, {0.5f, 1, 0.5f}}, {3, 0.25f}, {NO_RECORD, 4}};
  Nearest hits[BEAM_RAYS];
  BeamNearestHits(scene, beam, hits);
  for (int r = 0; r < beam.count; ++r) {
    EXPECT_EQ(hits[r].record, NO_RECORD);
    EXPECT_EQ(hits[r].distance, beam.limit[r]);
  }
}

}  // namespace

}  // namespace lumvera
