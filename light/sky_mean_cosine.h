// The mean cosine of the zenith angle of the directions drawn from a sky table: what
// an unshaded horizontal black leaf absorbs per unit area under that sky.
#pragma once

#include "light/sky.h"

namespace lumvera {

// E[cos zenith] of the directions SampleSkyDirection draws from the table: the elevation
// falls between columns k - 1 and k with the share of the last row's rise there, evenly
// within. 0 for a table without draws.
double MeanSkyCosine(const SkyTable& sky);

}  // namespace lumvera
