// The descent of a beam. Inner nodes are tested for the beam as a whole: each
// face distance is measured from the corner of the origins that makes the
// beam's interval widest, so a box any one ray crosses is crossed by the
// beam (the rounded operations are monotone). At a leaf each primitive is
// tested against the eight rays at once, rays in lanes: the direction is
// common, so what depends on the primitive and the direction alone is
// worked out once, and every lane repeats the single-ray test's operations
// on its own ray, in the same order, so that it rounds the same. The leaf's
// box is still tested ray by ray first: on beams of neighbours that costs
// what it saves, and on a beam of scattered rays it saves most of the work.
#include "geometry/beam_search.h"

#include <cmath>
#include <cstring>

#include "geometry/bvh_node.h"
#include "geometry/candidate_packet.h"
#include "geometry/search_steps.h"

namespace lumvera {

namespace {

using packet_detail::LaneBits;
using search_steps::CrossChildren;

typedef float Float8 __attribute__((vector_size(32)));
typedef std::int32_t Int8 __attribute__((vector_size(32)));

// The lanes of the rays: four to a register without AVX, eight with it (a
// 32-byte vector's comparisons would be done lane by lane without it).
template <typename V>
struct Lanes;
template <>
struct Lanes<Float4> {
  typedef Int4 Mask;
  static constexpr int kWidth = 4;
  static unsigned Bits(const Int4& mask) { return LaneBits(mask); }
};
template <>
struct Lanes<Float8> {
  typedef Int8 Mask;
  static constexpr int kWidth = 8;
  __attribute__((always_inline)) static unsigned Bits(const Int8& mask) {
    Int4 low, high;
    std::memcpy(&low, &mask, sizeof low);
    std::memcpy(&high, reinterpret_cast<const char*>(&mask) + sizeof low, sizeof high);
    return LaneBits(low) | LaneBits(high) << PACKET_LANES;
  }
};

// Records are kept with the sign bit flipped, so that a signed comparison
// orders them as unsigned numbers; NO_RECORD becomes the largest.
constexpr std::int32_t Biased(std::uint32_t record) {
  return static_cast<std::int32_t>(record ^ 0x80000000u);
}

// `to` takes `from` in the lanes of `mask`.
template <typename V, typename M>
__attribute__((always_inline)) inline void Blend(const M& mask, const V& from, V& to) {
  to = reinterpret_cast<V>((reinterpret_cast<M>(from) & mask) | (reinterpret_cast<M>(to) & ~mask));
}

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

// The rays in lanes, kGroups registers of them. Lanes past the beam's rays
// repeat the first ray; their reach is negative, so they never cross a box
// nor meet a primitive.
template <typename V>
struct BeamLanes {
  static constexpr int kGroups = BEAM_RAYS / Lanes<V>::kWidth;
  typedef typename Lanes<V>::Mask M;
  V origin[kGroups][3];
  V inverse[3];
  M excluded[kGroups];  // biased
  float direction[3];
  int near[3];
  int far[3];
};

// Each ray's nearest hit so far: its distance (the reach of the ray), its
// record (biased) and where it is kept, packet * PACKET_LANES + lane.
template <typename V>
struct BeamHits {
  typedef typename Lanes<V>::Mask M;
  V reach[BeamLanes<V>::kGroups];
  M record[BeamLanes<V>::kGroups];
  M slot[BeamLanes<V>::kGroups];
  float Reach(int r) const { return reach[r / Lanes<V>::kWidth][r % Lanes<V>::kWidth]; }
};

// A box postponed: the child, where the beam enters it, and where its bounds
// are kept (a leaf's own test reads them).
struct BeamEntry {
  std::int32_t child;
  float near;
  const BvhNode* parent;
  int slot;
};

// The lower and the higher of two coordinates as fmin and fmax take them: a
// NaN only when both are.
inline float Lower(float a, float b) { return a < b || b != b ? a : b; }
inline float Higher(float a, float b) { return a > b || b != b ? a : b; }

// The beam's lanes and each ray's starting reach, read a register at a time;
// lanes past the beam's rays are given the first ray's origin.
template <typename V>
__attribute__((always_inline)) inline void PrepareBeam(const Beam& given, BeamBoxRay& box,
                                                       BeamLanes<V>& lanes, BeamHits<V>& hits) {
  typedef typename Lanes<V>::Mask M;
  constexpr int W = Lanes<V>::kWidth;
  const Beam* beam = &given;
  Beam padded;
  if (given.count < BEAM_RAYS) {
    padded = given;
    for (int r = given.count; r < BEAM_RAYS; ++r) {
      for (int i = 0; i < 3; ++i) padded.origin[r][i] = given.origin[0][i];
      padded.limit[r] = -1.0f;
      padded.excluded[r] = NO_RECORD;
    }
    beam = &padded;
  }
  const BvhRay one = MakeBvhRay(beam->origin[0], beam->direction);
  for (int i = 0; i < 3; ++i) {
    float low = beam->origin[0][i], high = low;
    for (int r = 1; r < BEAM_RAYS; ++r) {
      low = Lower(low, beam->origin[r][i]);
      high = Higher(high, beam->origin[r][i]);
    }
    // The nearest entry is measured from the origin farthest along the
    // direction, the farthest exit from the one farthest behind.
    const bool forwards = one.near[i] == i;
    const float near_from = forwards ? high : low;
    const float far_from = forwards ? low : high;
    box.near_origin[i] = Float4{} + near_from;
    box.far_origin[i] = Float4{} + far_from;
    box.inverse[i] = one.inverse[i];
    box.near[i] = lanes.near[i] = one.near[i];
    box.far[i] = lanes.far[i] = one.far[i];
    lanes.inverse[i] = V{} + one.inverse[i][0];
    lanes.direction[i] = beam->direction[i];
  }
  for (int g = 0; g < BeamLanes<V>::kGroups; ++g) {
    const float* o = beam->origin[W * g];
    for (int i = 0; i < 3; ++i) {
      if constexpr (W == 8) {
        lanes.origin[g][i] =
            V{o[i], o[3 + i], o[6 + i], o[9 + i], o[12 + i], o[15 + i], o[18 + i], o[21 + i]};
      } else {
        lanes.origin[g][i] = V{o[i], o[3 + i], o[6 + i], o[9 + i]};
      }
    }
    std::memcpy(&hits.reach[g], beam->limit + W * g, sizeof(V));
    M excluded;
    std::memcpy(&excluded, beam->excluded + W * g, sizeof(M));
    lanes.excluded[g] = excluded ^ Biased(0);
    hits.record[g] = M{} + Biased(NO_RECORD);
    hits.slot[g] = M{};
  }
}

// The rays whose own path crosses child `slot` of `parent` within their
// reach, as bits (ray r is bit r).
template <typename V>
__attribute__((always_inline)) inline unsigned RaysCrossing(const BeamLanes<V>& lanes,
                                                            const BvhNode& parent, int slot,
                                                            const BeamHits<V>& hits) {
  const V zero = {};
  float b[6];
  for (int f = 0; f < 6; ++f) b[f] = ChildBound(parent, f, slot);
  unsigned rays = 0;
  for (int g = 0; g < BeamLanes<V>::kGroups; ++g) {
    const V* o = lanes.origin[g];
    const V near_x = (b[lanes.near[0]] - o[0]) * lanes.inverse[0];
    const V near_y = (b[lanes.near[1]] - o[1]) * lanes.inverse[1];
    const V near_z = (b[lanes.near[2]] - o[2]) * lanes.inverse[2];
    const V far_x = (b[lanes.far[0]] - o[0]) * lanes.inverse[0];
    const V far_y = (b[lanes.far[1]] - o[1]) * lanes.inverse[1];
    const V far_z = (b[lanes.far[2]] - o[2]) * lanes.inverse[2];
    // Written as selections, which compile to the packed minimum and maximum.
    const V near_xy = near_x > near_y ? near_x : near_y;
    const V near_z0 = near_z > zero ? near_z : zero;
    const V far_xy = far_x < far_y ? far_x : far_y;
    const V far_zr = far_z < hits.reach[g] ? far_z : hits.reach[g];
    const V enter = near_xy > near_z0 ? near_xy : near_z0;
    const V leave = far_xy < far_zr ? far_xy : far_zr;
    rays |= Lanes<V>::Bits(enter <= leave) << (Lanes<V>::kWidth * g);
  }
  return rays;
}

// The primitives of a leaf against the rays of `active` (bits). Per lane,
// the operations of MeetPacket for that ray and that primitive; then the hit
// is taken as TakeHits takes it: the nearer wins, on equal distances the
// larger record, never the ray's excluded record.
template <typename V>
__attribute__((always_inline)) inline void MeetLeaf(const CandidatePacket* leaf, int leaf_packets,
                                                    std::int32_t first_slot,
                                                    const BeamLanes<V>& rays, unsigned active,
                                                    BeamHits<V>& hits) {
  typedef typename Lanes<V>::Mask M;
  constexpr int G = BeamLanes<V>::kGroups;
  constexpr int W = Lanes<V>::kWidth;
  M in_use[G];
  for (int g = 0; g < G; ++g)
    for (int k = 0; k < W; ++k) in_use[g][k] = (active >> (W * g + k) & 1) ? -1 : 0;
  const V zero = {};
  const float* d = rays.direction;
  const Float4 d0 = {d[0], d[0], d[0], d[0]}, d1 = {d[1], d[1], d[1], d[1]},
               d2 = {d[2], d[2], d[2], d[2]};
  for (int k = 0; k < leaf_packets; ++k) {
    const CandidatePacket& p = leaf[k];
    const Float4 denominator = d0 * p.normal[0] + d1 * p.normal[1] + d2 * p.normal[2];
    unsigned lanes = LaneBits(denominator != Float4{0, 0, 0, 0});
    if (lanes == 0) continue;
    Int4 axis0, axis1;
    PacketAxes(p, &axis0, &axis1);
    const unsigned on0 = LaneBits(axis0), on1 = LaneBits(axis1);
    const Float4* v = p.vert;
    // The edge functions' coefficients, as MeetPacket forms them.
    const Float4 across[4] = {v[3] - v[1], v[5] - v[3], v[7] - v[5], v[1] - v[7]};
    const Float4 along[4] = {v[0] - v[2], v[2] - v[4], v[4] - v[6], v[6] - v[0]};
    const Float4 offset[4] = {v[2] * v[1] - v[3] * v[0], v[4] * v[3] - v[5] * v[2],
                              v[6] * v[5] - v[7] * v[4], v[0] * v[7] - v[1] * v[6]};
    for (; lanes != 0; lanes &= lanes - 1) {
      const int j = __builtin_ctz(lanes);
      V t[G];
      M mask[G];
      unsigned any = 0;
      for (int g = 0; g < G; ++g) {
        const V* o = rays.origin[g];
        t[g] =
            (p.plane[j] - (p.normal[0][j] * o[0] + p.normal[1][j] * o[1] + p.normal[2][j] * o[2])) /
            denominator[j];
        mask[g] = (t[g] > zero) & (t[g] <= hits.reach[g]) & in_use[g];
        any |= Lanes<V>::Bits(mask[g]);
      }
      if (any == 0) continue;
      // Projection axis 0 keeps (y, z), 1 keeps (z, x), 2 keeps (x, y).
      const int u = (on0 >> j & 1) ? 1 : (on1 >> j & 1) ? 2 : 0;
      const int w = u == 2 ? 0 : u + 1;
      const bool triangle = p.triangle[j] != 0;
      const M id = M{} + Biased(p.id[j]);
      const M slot = M{} + (first_slot + PACKET_LANES * k + j);
      for (int g = 0; g < G; ++g) {
        const V pu = rays.origin[g][u] + t[g] * d[u];
        const V pw = rays.origin[g][w] + t[g] * d[w];
        const M side0 = pu * across[0][j] + pw * along[0][j] + offset[0][j] >= zero;
        const M side1 = pu * across[1][j] + pw * along[1][j] + offset[1][j] >= zero;
        const M side2 = pu * across[2][j] + pw * along[2][j] + offset[2][j] >= zero;
        M inside = mask[g] & ~(side0 ^ side1) & ~(side1 ^ side2);
        if (!triangle) {
          const M side3 = pu * across[3][j] + pw * along[3][j] + offset[3][j] >= zero;
          inside &= ~(side2 ^ side3);
        }
        // Within the reach already: nearer, or as near and a larger record.
        const M take =
            inside & (rays.excluded[g] != id) & ((t[g] < hits.reach[g]) | (hits.record[g] < id));
        if (Lanes<V>::Bits(take) == 0) continue;
        Blend(take, t[g], hits.reach[g]);
        Blend(take, id, hits.record[g]);
        Blend(take, slot, hits.slot[g]);
      }
    }
  }
}

// The farthest any ray may still find a nearer hit. No reach is ever NaN.
template <typename V>
__attribute__((always_inline)) inline float Farthest(const BeamHits<V>& hits) {
  float m = hits.Reach(0);
  for (int r = 1; r < BEAM_RAYS; ++r) m = hits.Reach(r) > m ? hits.Reach(r) : m;
  return m;
}

template <typename V, bool kCount>
__attribute__((always_inline)) inline void Search(const TraceScene& scene, const Beam& beam,
                                                  Nearest found[BEAM_RAYS],
                                                  TraversalCounts* counts) {
  constexpr int W = Lanes<V>::kWidth;
  for (int r = 0; r < BEAM_RAYS; ++r)
    found[r] = {NO_RECORD, nullptr, r < beam.count ? beam.limit[r] : 0.0f, {0, 0, 0}};
  if (scene.nodes.empty() || beam.count <= 0) return;
  const BvhNode* const nodes = scene.nodes.data();
  const CandidatePacket* const packets = scene.packets.data();
  BeamBoxRay box_ray;
  BeamLanes<V> lanes;
  BeamHits<V> hits;
  PrepareBeam(beam, box_ray, lanes, hits);
  float farthest = Farthest(hits);
  BeamEntry stack[BVH_STACK];
  int top = 0;
  BeamEntry at = {0, 0.0f, nullptr, 0};  // the root
  for (;;) {
    if (IsBvhLeaf(at.child)) {
      const std::uint32_t first = BvhFirstPacket(at.child);
      const int leaf_packets = BvhPackets(at.child);
      const unsigned active = RaysCrossing(lanes, *at.parent, at.slot, hits);
      if (active != 0) {
        if constexpr (kCount) {
          const int rays = __builtin_popcount(active);
          for (int k = 0; k < leaf_packets; ++k) {
            counts->packets += rays;
            for (int lane = 0; lane < PACKET_LANES; ++lane)
              counts->filled_lanes += rays * (packets[first + k].id[lane] != NO_RECORD);
          }
        }
        MeetLeaf(packets + first, leaf_packets, static_cast<std::int32_t>(first) * PACKET_LANES,
                 lanes, active, hits);
        farthest = Farthest(hits);
      }
    } else {
      const BvhNode& node = nodes[at.child];
      if constexpr (kCount) ++counts->nodes;
      float near[BVH_WIDTH];
      unsigned crossed = CrossChildren(node, box_ray, farthest, near);
      if (crossed != 0) {
        // The boxes crossed are not fetched ahead as a single ray fetches
        // them: for beams of neighbours that measured 2 to 8 per cent slower.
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
      if (top == 0) {
        for (int r = 0; r < beam.count; ++r) {
          const std::int32_t record = hits.record[r / W][r % W];
          if (record == Biased(NO_RECORD)) continue;
          const std::int32_t slot = hits.slot[r / W][r % W];
          const CandidatePacket& p = packets[slot / PACKET_LANES];
          const int lane = slot % PACKET_LANES;
          found[r].record = static_cast<std::uint32_t>(Biased(static_cast<std::uint32_t>(record)));
          found[r].distance = hits.Reach(r);
          found[r].primitive = p.primitive[lane];
          for (int i = 0; i < 3; ++i) found[r].normal[i] = p.normal[i][lane];
        }
        return;
      }
      const BeamEntry& next = stack[--top];
      if (next.near <= farthest) {
        at = next;
        break;
      }
    }
  }
}

void SearchPlain(const TraceScene& scene, const Beam& beam, Nearest hits[BEAM_RAYS]) {
#if defined(__AVX2__)
  Search<Float8, false>(scene, beam, hits, nullptr);
#else
  Search<Float4, false>(scene, beam, hits, nullptr);
#endif
}

#if defined(__x86_64__) && !defined(_WIN32) && !defined(__AVX2__)
// The same body with eight lanes to a register. Not on Windows: its compilers
// do not keep the stack aligned to the 32 bytes a spilled register needs.
__attribute__((target("avx2"))) void SearchAvx2(const TraceScene& scene, const Beam& beam,
                                                Nearest hits[BEAM_RAYS]) {
  Search<Float8, false>(scene, beam, hits, nullptr);
}
#define LUMVERA_BEAM_AVX2 1
#endif

using SearchFunction = void (*)(const TraceScene&, const Beam&, Nearest*);

SearchFunction ChooseSearch() {
#ifdef LUMVERA_BEAM_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return SearchAvx2;
#endif
  return SearchPlain;
}

}  // namespace

void BeamNearestHits(const TraceScene& scene, const Beam& beam, Nearest hits[BEAM_RAYS]) {
  static const SearchFunction search = ChooseSearch();
  search(scene, beam, hits);
}

// Always four lanes to a register, so that the tests reach that body on any
// processor.
void CountedBeamNearestHits(const TraceScene& scene, const Beam& beam, Nearest hits[BEAM_RAYS],
                            TraversalCounts& counts) {
  Search<Float4, true>(scene, beam, hits, &counts);
}

}  // namespace lumvera
