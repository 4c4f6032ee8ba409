// The ray record that the shooting modes fill and the walk and the surface
// interactions change in place.
#pragma once

#include <cstdint>

#include "model/settings.h"

namespace lumvera {

struct Ray {
  float pt[3];   // origin of the current segment
  float dir[3];  // direction of travel, unit length
  // The sample carried when each ray carries one sample; 0 when it carries all.
  std::int32_t sample;
  // Weight per sample with "one ray per spectrum", else entry 0 holds the
  // weight of `sample`.
  float ray_spectrum[MAX_SPECTRUM_SAMPLES];
};

}  // namespace lumvera
