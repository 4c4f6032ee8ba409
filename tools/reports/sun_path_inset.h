// The sun's path over the moments of a run at a place, as a small compass inset of the
// picture: the sky seen from above, the horizon a circle, north up and marked.
#pragma once

#include <string>
#include <vector>

namespace lumvera {

struct SunPoint {
  double elevation = 0;  // degrees above the horizon
  double azimuth = 0;    // compass degrees: east 90
};

// The inset centred at (x, y) with the horizon of the given radius: rings at 30 and 60
// degrees, the letters N, E, S and W, and the path through the points above the horizon.
std::string SunPathSvg(double x, double y, double radius, const std::vector<SunPoint>& path);

}  // namespace lumvera
