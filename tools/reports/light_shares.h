// Where the light that entered the canopy's domain went: the shares the
// canopy and the ground absorbed and the share that escaped upward, which is
// the canopy's reflectance. They add up to 1 within the rays' noise when
// nothing leaves through the sides or the bottom (a periodic canopy over a
// ground) and no depth limit stops rays.
#pragma once

#include <string>

#include "lumvera/lumvera.h"

namespace lumvera {

struct LightShares {
  bool known = false;
  bool has_ground = false;
  // Summed over the spectrum samples, in the units of the organs' light.
  double entered = 0;
  double canopy = 0;  // absorbed by every organ but the ground
  double ground = 0;
  double escaped = 0;
};

// The shares of one step; ground is the index of the ground organ, -1 for none.
LightShares SharesOfStep(const lumvera::LightResult& result, int ground);

// Adds a step's light at its worth (what one unit of its light is worth in the
// run's units), as a run at a place adds its fields.
void AddShares(LightShares& sum, const LightShares& step, double worth);

// "of the light entering the domain, the canopy absorbed 61.2 %, the ground 30.1 %
// and 8.5 % escaped upward (the canopy's reflectance)", and what left otherwise when
// that is not nothing; "" while unknown.
std::string SharesLine(const LightShares& shares);

}  // namespace lumvera
