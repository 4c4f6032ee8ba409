// The mean cosine of the zenith angle over a sky table's draws, from its last row alone.
#include "light/sky_mean_cosine.h"

#include <cmath>
#include <cstddef>

#include "model/angles.h"

namespace lumvera {

double MeanSkyCosine(const SkyTable& sky) {
  const int n = sky.samples_per_row;
  if (sky.samples == nullptr || n < 2 || sky.rows < 1) return 0;
  const SkySample* last = sky.samples + static_cast<std::size_t>(sky.rows - 1) * n;
  const double step = (PI / 2) / (n - 1);
  double weighted = 0, total = 0;
  for (int k = 1; k < n; ++k) {
    const double share = static_cast<double>(last[k].cumulative) - last[k - 1].cumulative;
    if (!(share > 0)) continue;
    // The mean of sin(elevation) over the column's band of elevations.
    weighted += share * (std::cos((k - 1) * step) - std::cos(k * step)) / step;
    total += share;
  }
  return total > 0 ? weighted / total : 0;
}

}  // namespace lumvera
