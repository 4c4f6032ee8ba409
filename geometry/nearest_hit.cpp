// The nearest-hit search: a descent of the hierarchy, the children of a node
// tested four at a time and the primitives of a leaf four at a time.
#include "geometry/nearest_hit.h"

#include "geometry/bvh_node.h"
#include "geometry/candidate_packet.h"
#include "geometry/search_steps.h"

namespace lumvera {

namespace {

using search_steps::CrossChildren;
using search_steps::Postponed;
using search_steps::Prefetch;
using search_steps::TakeHits;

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

}  // namespace lumvera
