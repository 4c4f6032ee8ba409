// The descent of a beam. Inner nodes are tested for the beam as a whole: each
// face distance is measured from the corner of the origins that makes the
// beam's interval widest, so a box any one ray crosses is crossed by the
// beam (the rounded operations are monotone). A leaf is then tested for each
// ray, four rays at a time, and only the rays whose own test passes meet its
// primitives, with the arithmetic of the single-ray search.
#include "geometry/beam_search.h"

#include <cmath>

#include "geometry/bvh_node.h"
#include "geometry/candidate_packet.h"
#include "geometry/search_steps.h"

namespace {

using bvh_detail::Max;
using bvh_detail::Min;
using search_steps::CrossChildren;
using search_steps::Prefetch;
using search_steps::TakeHits;

constexpr int BEAM_GROUPS = BEAM_RAYS / PACKET_LANES;

// The beam as the box test of a node reads it.
struct BeamBoxRay {
  Float4 near_origin[3];
  Float4 far_origin[3];
  Float4 inverse[3];
  int near[3];
  int far[3];
  const Float4& NearOrigin(int axis) const { return near_origin[axis]; }
  const Float4& FarOrigin(int axis) const { return far_origin[axis]; }
};

// The rays in lanes, four to a group, for the test of a leaf's box; lanes
// past the beam's rays repeat the first ray and never cross a box (their
// reach is negative).
struct BeamLanes {
  Float4 origin[BEAM_GROUPS][3];
  Float4 inverse[3];
  int near[3];
  int far[3];
  int groups;
};

// A box postponed: the child, where the beam enters it, and where its bounds
// are kept (a leaf's own test reads them).
struct BeamEntry {
  std::int32_t child;
  float near;
  const BvhNode* parent;
  int slot;
};

void PrepareBeam(const Beam& beam, BeamBoxRay& box, BeamLanes& lanes) {
  const BvhRay one = MakeBvhRay(beam.origin[0], beam.direction);
  for (int i = 0; i < 3; ++i) {
    float low = beam.origin[0][i], high = low;
    for (int r = 1; r < beam.count; ++r) {
      low = std::fmin(low, beam.origin[r][i]);
      high = std::fmax(high, beam.origin[r][i]);
    }
    // The nearest entry is measured from the origin farthest along the
    // direction, the farthest exit from the one farthest behind.
    const bool forwards = one.near[i] == i;
    const float near_from = forwards ? high : low;
    const float far_from = forwards ? low : high;
    box.near_origin[i] = Float4{near_from, near_from, near_from, near_from};
    box.far_origin[i] = Float4{far_from, far_from, far_from, far_from};
    box.inverse[i] = one.inverse[i];
    box.near[i] = lanes.near[i] = one.near[i];
    box.far[i] = lanes.far[i] = one.far[i];
    lanes.inverse[i] = one.inverse[i];
  }
  lanes.groups = (beam.count + PACKET_LANES - 1) / PACKET_LANES;
  for (int g = 0; g < BEAM_GROUPS; ++g)
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < PACKET_LANES; ++k) {
        const int r = PACKET_LANES * g + k;
        lanes.origin[g][i][k] = beam.origin[r < beam.count ? r : 0][i];
      }
}

// The rays whose own path crosses child `slot` of `parent` within their
// reach, as bits (ray r is bit r).
__attribute__((always_inline)) inline unsigned RaysCrossing(const BeamLanes& lanes,
                                                            const BvhNode& parent, int slot,
                                                            const float reach[BEAM_RAYS]) {
  const Float4 zero = {0, 0, 0, 0};
  float b[6];
  for (int f = 0; f < 6; ++f) b[f] = ChildBound(parent, f, slot);
  unsigned rays = 0;
  for (int g = 0; g < lanes.groups; ++g) {
    const Float4* o = lanes.origin[g];
    Float4 limit;
    __builtin_memcpy(&limit, reach + PACKET_LANES * g, sizeof limit);
    const Float4 near_x = (b[lanes.near[0]] - o[0]) * lanes.inverse[0];
    const Float4 near_y = (b[lanes.near[1]] - o[1]) * lanes.inverse[1];
    const Float4 near_z = (b[lanes.near[2]] - o[2]) * lanes.inverse[2];
    const Float4 far_x = (b[lanes.far[0]] - o[0]) * lanes.inverse[0];
    const Float4 far_y = (b[lanes.far[1]] - o[1]) * lanes.inverse[1];
    const Float4 far_z = (b[lanes.far[2]] - o[2]) * lanes.inverse[2];
    const Float4 enter = Max(Max(near_x, near_y), Max(near_z, zero));
    const Float4 leave = Min(Min(far_x, far_y), Min(far_z, limit));
    rays |= packet_detail::LaneBits(enter <= leave) << (PACKET_LANES * g);
  }
  return rays;
}

// The farthest any ray may still find a nearer hit.
inline float Farthest(const float reach[BEAM_RAYS]) {
  Float4 a, b;
  __builtin_memcpy(&a, reach, sizeof a);
  __builtin_memcpy(&b, reach + PACKET_LANES, sizeof b);
  const Float4 m = Max(a, b);
  const float low = m[0] > m[1] ? m[0] : m[1];
  const float high = m[2] > m[3] ? m[2] : m[3];
  return low > high ? low : high;
}

template <bool kCount>
__attribute__((always_inline)) inline void Search(const TraceScene& scene, const Beam& beam,
                                                  Nearest found[BEAM_RAYS],
                                                  TraversalCounts* counts) {
  alignas(16) float reach[BEAM_RAYS];
  for (int r = 0; r < BEAM_RAYS; ++r) {
    const bool used = r < beam.count;
    found[r] = {NO_RECORD, nullptr, used ? beam.limit[r] : 0.0f, {0, 0, 0}};
    reach[r] = used ? beam.limit[r] : -1.0f;
  }
  if (scene.nodes.empty() || beam.count <= 0) return;
  const BvhNode* const nodes = scene.nodes.data();
  const CandidatePacket* const packets = scene.packets.data();
  BeamBoxRay box_ray;
  BeamLanes lanes;
  PrepareBeam(beam, box_ray, lanes);
  PacketRay lanes_ray[BEAM_RAYS];
  for (int r = 0; r < beam.count; ++r) lanes_ray[r] = MakePacketRay(beam.origin[r], beam.direction);
  float farthest = Farthest(reach);
  BeamEntry stack[BVH_STACK];
  int top = 0;
  BeamEntry at = {0, 0.0f, nullptr, 0};  // the root
  for (;;) {
    if (IsBvhLeaf(at.child)) {
      const CandidatePacket* leaf = packets + BvhFirstPacket(at.child);
      const int leaf_packets = BvhPackets(at.child);
      for (unsigned rays = RaysCrossing(lanes, *at.parent, at.slot, reach); rays != 0;
           rays &= rays - 1) {
        const int r = __builtin_ctz(rays);
        Nearest& hit = found[r];
        for (int k = 0; k < leaf_packets; ++k) {
          if constexpr (kCount) {
            ++counts->packets;
            for (int lane = 0; lane < PACKET_LANES; ++lane)
              counts->filled_lanes += leaf[k].id[lane] != NO_RECORD;
          }
          Float4 t;
          const unsigned met = MeetPacket(lanes_ray[r], hit.distance, leaf[k], &t);
          if (met != 0) TakeHits(leaf[k], met, t, beam.excluded[r], hit);
        }
        reach[r] = hit.distance;
      }
      farthest = Farthest(reach);
    } else {
      const BvhNode& node = nodes[at.child];
      if constexpr (kCount) ++counts->nodes;
      float near[BVH_WIDTH];
      unsigned crossed = CrossChildren(node, box_ray, farthest, near);
      if (crossed != 0) {
        for (unsigned bits = crossed; bits != 0; bits &= bits - 1)
          Prefetch(nodes, packets, node.child[__builtin_ctz(bits)]);
        // The nearest is entered, the others postponed farthest first, so
        // that the stack gives them back nearest first.
        BeamEntry entries[BVH_WIDTH];
        int count = 0;
        for (; crossed != 0; crossed &= crossed - 1) {
          const int c = __builtin_ctz(crossed);
          const BeamEntry entry = {node.child[c], near[c], &node, c};
          int to = count++;
          for (; to > 0 && entries[to - 1].near < entry.near; --to) entries[to] = entries[to - 1];
          entries[to] = entry;
        }
        for (int e = 0; e < count - 1; ++e) stack[top++] = entries[e];
        at = entries[count - 1];
        continue;
      }
    }
    // Back to the nearest postponed box where some ray may still find a
    // nearer hit.
    for (;;) {
      if (top == 0) return;
      const BeamEntry& next = stack[--top];
      if (next.near <= farthest) {
        at = next;
        break;
      }
    }
  }
}

}  // namespace

void BeamNearestHits(const TraceScene& scene, const Beam& beam, Nearest hits[BEAM_RAYS]) {
  Search<false>(scene, beam, hits, nullptr);
}

void CountedBeamNearestHits(const TraceScene& scene, const Beam& beam, Nearest hits[BEAM_RAYS],
                            TraversalCounts& counts) {
  Search<true>(scene, beam, hits, &counts);
}
