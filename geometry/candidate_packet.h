// Four candidates of one leaf, laid out lane by lane so that one ray is tested
// against all four at once. Every lane computes exactly what the scalar test
// computes, in the same order of operations, so a hit, its distance and its
// inside decision are the same bit for bit.
#pragma once

#include <cstdint>

#include "geometry/intersect.h"

namespace lumvera {

constexpr int PACKET_LANES = 4;
// The id of a lane that holds no primitive.
constexpr std::uint32_t NO_RECORD = 0xFFFFFFFFu;

typedef float Float4 __attribute__((vector_size(16)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));

struct Primitive;

// Everything the test of four candidates reads, in four cache lines that are
// fetched together: the planes, the outlines projected to two coordinates,
// and the lanes' records. What a hit reads last, the records, shares the line
// the test reads first, so it never waits for the last line to come in.
struct alignas(64) CandidatePacket {
  Float4 plane;                    // normal . first vertex
  std::uint32_t id[PACKET_LANES];  // the lane's record, or NO_RECORD
  // The lane's primitive: a hit needs its materials without a further lookup.
  const Primitive* primitive[PACKET_LANES];
  Float4 normal[3];
  Int4 triangle;  // all bits set in a triangle's lane
  // Vertex k projected to (u, w) is (vert[2k], vert[2k + 1]); a triangle's
  // lane repeats its first vertex as the fourth.
  Float4 vert[8];
};
static_assert(sizeof(CandidatePacket) == 256, "four cache lines");

// Puts a primitive's record into a lane. An empty lane, or a primitive of no
// known type, is never hit.
void SetPacketLane(CandidatePacket& packet, int lane, const IntersectionRecord* record,
                   std::uint32_t id, const Primitive* primitive);

namespace packet_detail {

inline Float4 Select(Int4 mask, Float4 a, Float4 b) {
  return reinterpret_cast<Float4>((reinterpret_cast<Int4>(a) & mask) |
                                  (reinterpret_cast<Int4>(b) & ~mask));
}

inline unsigned LaneBits(Int4 mask) {
#if defined(__SSE__)
  return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<Float4>(mask)));
#else
  return (mask[0] & 1u) | (mask[1] & 2u) | (mask[2] & 4u) | (mask[3] & 8u);
#endif
}

}  // namespace packet_detail

// A ray's origin and direction in every lane. Projection axis 0 keeps
// (y, z), axis 1 keeps (z, x) and axis 2 keeps (x, y).
struct PacketRay {
  Float4 o[3];
  Float4 d[3];
};

inline PacketRay MakePacketRay(const float origin[3], const float direction[3]) {
  PacketRay ray;
  for (int i = 0; i < 3; ++i) {
    ray.o[i] = Float4{origin[i], origin[i], origin[i], origin[i]};
    ray.d[i] = Float4{direction[i], direction[i], direction[i], direction[i]};
  }
  return ray;
}

// The projection axis of each lane, as the primitive's own axis is chosen
// from its normal: the first of z, y, x whose component exceeds 0.5 in
// magnitude (z for the zero normal of a lane that is never hit).
inline void PacketAxes(const CandidatePacket& p, Int4* axis0, Int4* axis1) {
  const Float4 half = {0.5f, 0.5f, 0.5f, 0.5f};
  const Int4 sign = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  const Float4 nx = reinterpret_cast<Float4>(reinterpret_cast<Int4>(p.normal[0]) & sign);
  const Float4 ny = reinterpret_cast<Float4>(reinterpret_cast<Int4>(p.normal[1]) & sign);
  const Float4 nz = reinterpret_cast<Float4>(reinterpret_cast<Int4>(p.normal[2]) & sign);
  const Int4 not_z = ~(nz > half);
  *axis1 = not_z & (ny > half);
  *axis0 = not_z & ~(ny > half) & (nx > half);
}

// The lanes whose primitive the ray meets inside its outline at 0 < t <=
// max_t, as bits (lane k is bit k); t receives each lane's distance.
__attribute__((always_inline)) inline unsigned MeetPacket(const PacketRay& ray, float max_t,
                                                          const CandidatePacket& p, Float4* t_out) {
  using packet_detail::LaneBits;
  using packet_detail::Select;
  const Float4 denominator =
      ray.d[0] * p.normal[0] + ray.d[1] * p.normal[1] + ray.d[2] * p.normal[2];
  const Float4 t =
      (p.plane - (p.normal[0] * ray.o[0] + p.normal[1] * ray.o[1] + p.normal[2] * ray.o[2])) /
      denominator;
  const Float4 zero = {0, 0, 0, 0};
  const Float4 limit = {max_t, max_t, max_t, max_t};
  Int4 mask = (denominator != zero) & (t > zero) & (t <= limit);
  if (LaneBits(mask) == 0) return 0;

  Int4 axis0, axis1;
  PacketAxes(p, &axis0, &axis1);
  Float4 pu, pw;
  if (((LaneBits(axis1) | ~LaneBits(mask)) & 0xF) == 0xF) {  // leaves facing up or down
    pu = ray.o[2] + t * ray.d[2];
    pw = ray.o[0] + t * ray.d[0];
  } else {
    pu = Select(axis0, ray.o[1], Select(axis1, ray.o[2], ray.o[0])) +
         t * Select(axis0, ray.d[1], Select(axis1, ray.d[2], ray.d[0]));
    pw = Select(axis0, ray.o[2], Select(axis1, ray.o[0], ray.o[1])) +
         t * Select(axis0, ray.d[2], Select(axis1, ray.d[0], ray.d[1]));
  }
  const Float4* v = p.vert;
  const Int4 side0 = pu * (v[3] - v[1]) + pw * (v[0] - v[2]) + (v[2] * v[1] - v[3] * v[0]) >= zero;
  const Int4 side1 = pu * (v[5] - v[3]) + pw * (v[2] - v[4]) + (v[4] * v[3] - v[5] * v[2]) >= zero;
  const Int4 side2 = pu * (v[7] - v[5]) + pw * (v[4] - v[6]) + (v[6] * v[5] - v[7] * v[4]) >= zero;
  const Int4 side3 = pu * (v[1] - v[7]) + pw * (v[6] - v[0]) + (v[0] * v[7] - v[1] * v[6]) >= zero;
  mask &= ~(side0 ^ side1) & ~(side1 ^ side2) & (~(side2 ^ side3) | p.triangle);
  *t_out = t;
  return LaneBits(mask);
}

}  // namespace lumvera
