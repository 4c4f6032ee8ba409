// Vertical rays falling from the top of the domain onto the box that holds
// every primitive: the shooting mode without sky and light sources.
#pragma once

#include "lumvera/status.h"

namespace lumvera {

struct LightScene;

// How far below the top of the domain the vertical rays start.
constexpr float TOP_OFFSET = 0.0001f;

// The jittered pattern of ray origins: size[0] x size[1] strata of
// step[0] x step[1] over the box; a size of 0 means no strata.
struct StratumLayout {
  int size[2];
  float step[2];
};

// The strata for about m rays over a box of range_x by range_z. A box flat in
// x or z, or fewer than one ray, gives no strata.
StratumLayout MakeStratumLayout(double m, float range_x, float range_z);

// Shoots one run of vertical rays, ray_density per unit area of the
// primitives' box, leaving the absorbed light in the primitives. Fails when
// the tracing structure cannot be built, a walk fails or the caller stops it.
Status ShootFromAbove(LightScene& scene);

}  // namespace lumvera
