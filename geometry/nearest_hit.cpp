// The nearest-hit search, built twice: with four-lane box tests for any
// processor, and with eight-lane box tests in AVX2 and FMA for those that
// have them, chosen once at run time. The leaf tests are the same four-lane
// arithmetic in both, and this file is built without contraction into FMA,
// so both give the same hits and distances bit for bit. The box tests may
// round differently: their boxes are widened far beyond any rounding.
#include "geometry/nearest_hit.h"

#include <cstring>

#include "geometry/bvh_node.h"
#include "geometry/candidate_packet.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define LUMVERA_WIDE_BOXES 1
#include <immintrin.h>
#endif

namespace {

struct Postponed {
  std::int32_t child;
  float near;
};

namespace narrow {

// The children in halves of four, as any x86-64 processor tests them. A half
// whose first child is unused is empty: children are filled in order.
struct Boxes {
  BvhRay ray;
  Boxes(const float pt[3], const float dir[3]) : ray(MakeBvhRay(pt, dir)) {}
  __attribute__((always_inline)) unsigned Cross(const BvhNode& node, float max_t,
                                                float near[BVH_WIDTH]) const {
    using bvh_detail::Max;
    using bvh_detail::Min;
    const Float4 zero = {0, 0, 0, 0};
    const Float4 limit = {max_t, max_t, max_t, max_t};
    unsigned crossed = 0;
    for (int h = 0; h < BVH_HALVES; ++h) {
      if (node.child[PACKET_LANES * h] == BVH_NO_CHILD) break;
      const Float4* b = node.bounds[h];
      const Float4 near_x = (b[ray.near[0]] - ray.origin[0]) * ray.inverse[0];
      const Float4 near_y = (b[ray.near[1]] - ray.origin[1]) * ray.inverse[1];
      const Float4 near_z = (b[ray.near[2]] - ray.origin[2]) * ray.inverse[2];
      const Float4 far_x = (b[ray.far[0]] - ray.origin[0]) * ray.inverse[0];
      const Float4 far_y = (b[ray.far[1]] - ray.origin[1]) * ray.inverse[1];
      const Float4 far_z = (b[ray.far[2]] - ray.origin[2]) * ray.inverse[2];
      const Float4 enter = Max(Max(near_x, near_y), Max(near_z, zero));
      const Float4 leave = Min(Min(far_x, far_y), Min(far_z, limit));
      std::memcpy(near + PACKET_LANES * h, &enter, sizeof enter);
      crossed |= packet_detail::LaneBits(enter <= leave) << (PACKET_LANES * h);
    }
    return crossed;
  }
};

#include "geometry/nearest_hit_search.inc"

}  // namespace narrow

#if LUMVERA_WIDE_BOXES
#pragma GCC push_options
#pragma GCC target("avx2,fma")
namespace wide {

// All eight children at once: the distance to a face is one fused multiply
// and add of the face with the inverse direction, less the origin times it.
struct Boxes {
  __m256 inverse[3];
  __m256 origin_inverse[3];
  int near_face[3];
  int far_face[3];

  Boxes(const float pt[3], const float dir[3]) {
    const BvhRay ray = MakeBvhRay(pt, dir);
    for (int i = 0; i < 3; ++i) {
      const float inverse_i = ray.inverse[i][0];
      inverse[i] = _mm256_set1_ps(inverse_i);
      origin_inverse[i] = _mm256_set1_ps(pt[i] * inverse_i);
      near_face[i] = ray.near[i];
      far_face[i] = ray.far[i];
    }
  }

  __attribute__((always_inline)) __m256 Face(const BvhNode& node, int face, int axis) const {
    const __m256 bound = _mm256_insertf128_ps(
        _mm256_castps128_ps256(node.bounds[0][face]), node.bounds[1][face], 1);
    return _mm256_fmsub_ps(bound, inverse[axis], origin_inverse[axis]);
  }

  __attribute__((always_inline)) unsigned Cross(const BvhNode& node, float max_t,
                                                float near[BVH_WIDTH]) const {
    const __m256 enter =
        _mm256_max_ps(_mm256_max_ps(Face(node, near_face[0], 0), Face(node, near_face[1], 1)),
                      _mm256_max_ps(Face(node, near_face[2], 2), _mm256_setzero_ps()));
    const __m256 leave =
        _mm256_min_ps(_mm256_min_ps(Face(node, far_face[0], 0), Face(node, far_face[1], 1)),
                      _mm256_min_ps(Face(node, far_face[2], 2), _mm256_set1_ps(max_t)));
    _mm256_storeu_ps(near, enter);
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(enter, leave, _CMP_LE_OQ)));
  }
};

#include "geometry/nearest_hit_search.inc"

}  // namespace wide
#pragma GCC pop_options

bool ProcessorHasWideBoxes() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
bool use_wide = ProcessorHasWideBoxes();
#else
bool ProcessorHasWideBoxes() { return false; }
bool use_wide = false;
#endif

}  // namespace

Nearest NearestHit(const TraceScene& scene, const float pt[3], const float dir[3], float limit,
                   std::uint32_t excluded) {
#if LUMVERA_WIDE_BOXES
  if (use_wide) return wide::SearchAll(scene, pt, dir, limit, excluded);
#endif
  return narrow::SearchAll(scene, pt, dir, limit, excluded);
}

Nearest CountedNearestHit(const TraceScene& scene, const float pt[3], const float dir[3],
                          float limit, std::uint32_t excluded, TraversalCounts& counts) {
#if LUMVERA_WIDE_BOXES
  if (use_wide) return wide::SearchCounted(scene, pt, dir, limit, excluded, counts);
#endif
  return narrow::SearchCounted(scene, pt, dir, limit, excluded, counts);
}

bool WideBoxTests() { return use_wide; }

bool UseWideBoxTests(bool wanted) {
  use_wide = wanted && ProcessorHasWideBoxes();
  return use_wide;
}
