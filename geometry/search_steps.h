// The steps the nearest-hit searches share: the test of a node's children,
// the taking of a packet's hits and the fetch of what a child's test reads.
// Included only by the searches, which are built without contraction into
// FMA so that every lane rounds as the scalar test does.
#pragma once

#include <cstring>

#include "geometry/bvh_node.h"
#include "geometry/candidate_packet.h"
#include "geometry/nearest_hit.h"

namespace lumvera {

namespace search_steps {

struct Postponed {
  std::int32_t child;
  float near;
};

// The children whose boxes the ray passes through somewhere in 0 <= t <=
// max_t, as bits (child k is bit k); near receives where it enters each box.
// A half whose first child is unused is empty: children are filled in order.
template <typename BoxRay>
__attribute__((always_inline)) inline unsigned CrossChildren(const BvhNode& node, const BoxRay& ray,
                                                             float max_t, float near[BVH_WIDTH]) {
  using bvh_detail::Max;
  using bvh_detail::Min;
  const Float4 zero = {0, 0, 0, 0};
  const Float4 limit = {max_t, max_t, max_t, max_t};
  unsigned crossed = 0;
  for (int h = 0; h < BVH_HALVES; ++h) {
    if (node.child[PACKET_LANES * h] == BVH_NO_CHILD) break;
    const Float4* b = node.bounds[h];
    const Float4 near_x = (b[ray.near[0]] - ray.NearOrigin(0)) * ray.inverse[0];
    const Float4 near_y = (b[ray.near[1]] - ray.NearOrigin(1)) * ray.inverse[1];
    const Float4 near_z = (b[ray.near[2]] - ray.NearOrigin(2)) * ray.inverse[2];
    const Float4 far_x = (b[ray.far[0]] - ray.FarOrigin(0)) * ray.inverse[0];
    const Float4 far_y = (b[ray.far[1]] - ray.FarOrigin(1)) * ray.inverse[1];
    const Float4 far_z = (b[ray.far[2]] - ray.FarOrigin(2)) * ray.inverse[2];
    const Float4 enter = Max(Max(near_x, near_y), Max(near_z, zero));
    const Float4 leave = Min(Min(far_x, far_y), Min(far_z, limit));
    std::memcpy(near + PACKET_LANES * h, &enter, sizeof enter);
    crossed |= packet_detail::LaneBits(enter <= leave) << (PACKET_LANES * h);
  }
  return crossed;
}

// Takes the lanes of a packet the ray meets: the nearest hit wins, and on
// equal distances the primitive entered last, as the grid's chains list them.
__attribute__((always_inline)) inline void TakeHits(const CandidatePacket& packet, unsigned lanes,
                                                    const Float4& t, std::uint32_t excluded,
                                                    Nearest& found) {
  for (; lanes != 0; lanes &= lanes - 1) {
    const int lane = __builtin_ctz(lanes);
    const std::uint32_t q = packet.id[lane];
    if (q == excluded) continue;
    if (t[lane] < found.distance || (t[lane] == found.distance && q > found.record)) {
      found.distance = t[lane];
      found.record = q;
      found.primitive = packet.primitive[lane];
      // Its materials are read once the segment ends.
      __builtin_prefetch(found.primitive);
      for (int i = 0; i < 3; ++i) found.normal[i] = packet.normal[i][lane];
    }
  }
}

// Starts fetching what a test of a child will read.
__attribute__((always_inline)) inline void Prefetch(const BvhNode* nodes,
                                                    const CandidatePacket* packets,
                                                    std::int32_t child) {
  const char* bytes;
  std::size_t size;
  if (IsBvhLeaf(child)) {
    bytes = reinterpret_cast<const char*>(packets + BvhFirstPacket(child));
    size = sizeof(CandidatePacket) * static_cast<std::size_t>(BvhPackets(child));
  } else {
    bytes = reinterpret_cast<const char*>(nodes + child);
    size = sizeof(BvhNode);
  }
  for (std::size_t line = 0; line < size; line += 64) __builtin_prefetch(bytes + line);
}

}  // namespace search_steps

}  // namespace lumvera
