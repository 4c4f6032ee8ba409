// Filling the lanes of a candidate packet.
#include "geometry/candidate_packet.h"

namespace lumvera {

void SetPacketLane(CandidatePacket& packet, int lane, const IntersectionRecord* record,
                   std::uint32_t id, const Primitive* primitive) {
  // A null record, or one with zero corners, leaves the lane's normal and plane at zero.
  // MeetPacket's nonzero-denominator test then never lets that lane hit.
  const bool usable = record != nullptr && record->corners != 0;
  for (int i = 0; i < 3; ++i) packet.normal[i][lane] = usable ? record->normal[i] : 0.0f;
  packet.plane[lane] = usable ? record->plane : 0.0f;
  const int corners = usable ? record->corners : 0;
  for (int k = 0; k < 4; ++k) {
    // A triangle closes with its first vertex.
    const int from = k < corners ? k : 0;
    packet.vert[2 * k][lane] = usable ? record->vert[2 * from] : 0.0f;
    packet.vert[2 * k + 1][lane] = usable ? record->vert[2 * from + 1] : 0.0f;
  }
  // All bits set in a triangle's lane make MeetPacket ignore the fourth edge, which joins the
  // third vertex back to the first.
  packet.triangle[lane] = corners == 3 ? -1 : 0;
  packet.id[lane] = id;
  packet.primitive[lane] = usable ? primitive : nullptr;
}

}  // namespace lumvera
