// The nearest-hit search: a descent of the hierarchy, the children of a node
// tested four at a time and the primitives of a leaf four at a time.
#include "geometry/nearest_hit.h"

#include <cstring>

#include "geometry/bvh_node.h"
#include "geometry/candidate_packet.h"

namespace {

struct Postponed {
  std::int32_t child;
  float near;
};

// The children whose boxes the ray passes through somewhere in 0 <= t <=
// max_t, as bits (child k is bit k); near receives where it enters each box.
// A half whose first child is unused is empty: children are filled in order.
__attribute__((always_inline)) inline unsigned CrossChildren(const BvhNode& node, const BvhRay& ray,
                                                             float max_t, float near[BVH_WIDTH]) {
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

// A descent nearest box first, the others postponed on a stack and skipped
// once a nearer hit is known. No allocation. The order the boxes are visited
// in decides only how soon the nearest hit is found, never which it is: every
// box that may hold a hit at or before the nearest so far is visited, and
// equal distances are settled by the record.
template <bool kCount>
__attribute__((always_inline)) inline Nearest Search(const TraceScene& scene, const float pt[3],
                                                     const float dir[3], float limit,
                                                     std::uint32_t excluded,
                                                     TraversalCounts* counts) {
  Nearest found = {NO_RECORD, nullptr, limit, {0, 0, 0}};
  if (scene.nodes.empty()) return found;
  const BvhNode* const nodes = scene.nodes.data();
  const CandidatePacket* const packets = scene.packets.data();
  const BvhRay box_ray = MakeBvhRay(pt, dir);
  const PacketRay lanes_ray = MakePacketRay(pt, dir);
  Postponed stack[BVH_STACK];
  int top = 0;
  std::int32_t child = 0;  // the root
  for (;;) {
    if (IsBvhLeaf(child)) {
      const CandidatePacket* leaf = packets + BvhFirstPacket(child);
      if constexpr (kCount) {
        for (int k = 0; k < BvhPackets(child); ++k) {
          ++counts->packets;
          for (int lane = 0; lane < PACKET_LANES; ++lane)
            counts->filled_lanes += leaf[k].id[lane] != NO_RECORD;
        }
      }
      for (int k = 0; k < BvhPackets(child); ++k) {
        Float4 t;
        const unsigned lanes = MeetPacket(lanes_ray, found.distance, leaf[k], &t);
        if (lanes != 0) TakeHits(leaf[k], lanes, t, excluded, found);
      }
    } else {
      const BvhNode& node = nodes[child];
      if constexpr (kCount) ++counts->nodes;
      float near[BVH_WIDTH];
      unsigned crossed = CrossChildren(node, box_ray, found.distance, near);
      if (crossed != 0) {
        // Every box crossed is fetched at once, while the nearest is tested.
        for (unsigned bits = crossed; bits != 0; bits &= bits - 1)
          Prefetch(nodes, packets, node.child[__builtin_ctz(bits)]);
        const int first = __builtin_ctz(crossed);
        crossed &= crossed - 1;
        if (crossed == 0) {  // one box: go straight in
          child = node.child[first];
          continue;
        }
        const int second = __builtin_ctz(crossed);
        crossed &= crossed - 1;
        if (crossed == 0) {  // two: the nearer now, the other later
          const bool swap = near[second] < near[first];
          stack[top++] = swap ? Postponed{node.child[first], near[first]}
                              : Postponed{node.child[second], near[second]};
          child = node.child[swap ? second : first];
          continue;
        }
        // More: the nearest is entered, the others postponed farthest first,
        // so that the stack gives them back nearest first.
        Postponed entries[BVH_WIDTH] = {{node.child[first], near[first]}};
        int count = 1;
        crossed |= 1u << second;
        for (; crossed != 0; crossed &= crossed - 1) {
          const int c = __builtin_ctz(crossed);
          Postponed entry = {node.child[c], near[c]};
          int at = count++;
          for (; at > 0 && entries[at - 1].near < entry.near; --at) entries[at] = entries[at - 1];
          entries[at] = entry;
        }
        for (int e = 0; e < count - 1; ++e) stack[top++] = entries[e];
        child = entries[count - 1].child;
        continue;
      }
    }
    // Back to the nearest postponed box that may still hold a nearer hit.
    for (;;) {
      if (top == 0) return found;
      const Postponed& next = stack[--top];
      if (next.near <= found.distance) {
        child = next.child;
        break;
      }
    }
  }
}

}  // namespace

Nearest NearestHit(const TraceScene& scene, const float pt[3], const float dir[3], float limit,
                   std::uint32_t excluded) {
  return Search<false>(scene, pt, dir, limit, excluded, nullptr);
}

Nearest CountedNearestHit(const TraceScene& scene, const float pt[3], const float dir[3],
                          float limit, std::uint32_t excluded, TraversalCounts& counts) {
  return Search<true>(scene, pt, dir, limit, excluded, &counts);
}
