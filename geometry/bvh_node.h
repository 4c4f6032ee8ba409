// A node of the tracing structure's bounding volume hierarchy: the boxes of up
// to eight children side by side, so that one ray is tested against four at a
// time, and the ray as the box test reads it. Eight
// children make a shallow tree: a ray waits on memory once per level.
#pragma once

#include <cmath>
#include <cstdint>

#include "geometry/candidate_packet.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace lumvera {

constexpr int BVH_WIDTH = 8;
// Children are tested in halves of four lanes.
constexpr int BVH_HALVES = BVH_WIDTH / PACKET_LANES;
// A leaf holds up to this many packets, one after another: a handful of
// primitives is tested at once rather than behind one more node. Three (up to
// twelve primitives) measured 5 to 10 per cent faster than two on leaf
// canopies, first hits and bounces alike: a level less to wait on memory for.
constexpr int BVH_LEAF_PACKETS = 3;
// A child that is a leaf is ~(first packet * 4 + packets - 1); an inner child
// is the node `child`. An unused slot has an empty box, which no ray passes
// through.
constexpr std::int32_t BVH_NO_CHILD = INT32_MIN;
// The builder keeps every branch within this many levels, so a traversal's
// stack of postponed children never holds more than BVH_STACK of them.
constexpr int BVH_MAX_LEVELS = 64;
constexpr int BVH_STACK = (BVH_WIDTH - 1) * BVH_MAX_LEVELS + 1;

inline bool IsBvhLeaf(std::int32_t child) { return child < 0; }
inline std::int32_t BvhLeaf(std::uint32_t first_packet, int packets) {
  return ~static_cast<std::int32_t>(first_packet * 4 + static_cast<std::uint32_t>(packets - 1));
}
inline std::uint32_t BvhFirstPacket(std::int32_t child) {
  return static_cast<std::uint32_t>(~child) >> 2;
}
inline int BvhPackets(std::int32_t child) { return static_cast<int>(~child & 3) + 1; }

// The children come first: a node of four children or fewer, as most near the
// leaves are, is read in its first two cache lines.
struct alignas(64) BvhNode {
  std::int32_t child[BVH_WIDTH];
  // For children 0-3, then 4-7: lowest x, y, z then highest x, y, z. The
  // boxes are widened beyond any rounding of the box and primitive tests, so
  // a ray that misses a box meets nothing inside it.
  Float4 bounds[BVH_HALVES][6];
};

// Child c's bounds on face f (0-2 lowest x, y, z; 3-5 highest).
inline float ChildBound(const BvhNode& node, int face, int c) {
  return node.bounds[c / PACKET_LANES][face][c % PACKET_LANES];
}
inline void SetChildBound(BvhNode& node, int face, int c, float value) {
  node.bounds[c / PACKET_LANES][face][c % PACKET_LANES] = value;
}

// A ray as the box test reads it: the origin, the inverse direction and, per
// axis, which side of a box it meets first.
struct BvhRay {
  Float4 origin[3];
  Float4 inverse[3];
  int near[3];  // index into BvhNode::bounds of the near face on each axis
  int far[3];
  // Where the distances to the near and the far faces are measured from:
  // for one ray its origin; a beam of rays (geometry/beam_search.h) measures
  // each from the corner of its origins that makes the interval widest.
  const Float4& NearOrigin(int axis) const { return origin[axis]; }
  const Float4& FarOrigin(int axis) const { return origin[axis]; }
};

// The inverse of a direction component that is zero or nearly so is held at a
// large finite value: a box the origin lies inside then spans a huge interval
// on that axis, one it lies beside an empty or huge one, never a NaN. Any box
// edge the origin lies on exactly is within a box's margin, where no
// primitive can be met.
constexpr float BVH_LARGEST_INVERSE = 1e30f;

inline BvhRay MakeBvhRay(const float origin[3], const float direction[3]) {
  BvhRay ray;
  for (int i = 0; i < 3; ++i) {
    float inverse = 1.0f / direction[i];
    if (!(std::fabs(inverse) <= BVH_LARGEST_INVERSE))
      inverse = std::copysign(BVH_LARGEST_INVERSE, direction[i]);
    ray.origin[i] = Float4{origin[i], origin[i], origin[i], origin[i]};
    ray.inverse[i] = Float4{inverse, inverse, inverse, inverse};
    ray.near[i] = inverse >= 0 ? i : i + 3;
    ray.far[i] = inverse >= 0 ? i + 3 : i;
  }
  return ray;
}

namespace bvh_detail {

#if defined(__SSE__)
inline Float4 Min(Float4 a, Float4 b) { return _mm_min_ps(a, b); }
inline Float4 Max(Float4 a, Float4 b) { return _mm_max_ps(a, b); }
#else
inline Float4 Min(Float4 a, Float4 b) { return packet_detail::Select(a < b, a, b); }
inline Float4 Max(Float4 a, Float4 b) { return packet_detail::Select(a > b, a, b); }
#endif

}  // namespace bvh_detail

}  // namespace lumvera
