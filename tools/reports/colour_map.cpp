// The colour map as nine anchor colours joined linearly; between neighbours the
// lightness changes little enough that the joins do not show.
#include "tools/reports/colour_map.h"

#include <cmath>

namespace lumvera {

namespace {

constexpr int ANCHORS = 9;
constexpr unsigned char ANCHOR[ANCHORS][3] = {
    {68, 1, 84},    {72, 40, 120},  {62, 73, 137},  {49, 104, 142}, {38, 130, 142},
    {31, 158, 137}, {53, 183, 121}, {109, 205, 89}, {253, 231, 37},
};

}  // namespace

Colour MapColour(double t) {
  if (!(t > 0)) t = 0;
  if (t > 1) t = 1;
  const double position = t * (ANCHORS - 1);
  int low = static_cast<int>(std::floor(position));
  if (low >= ANCHORS - 1) low = ANCHORS - 2;
  const double f = position - low;
  unsigned char rgb[3];
  for (int k = 0; k < 3; ++k) {
    double value = ANCHOR[low][k] + f * (ANCHOR[low + 1][k] - ANCHOR[low][k]);
    rgb[k] = static_cast<unsigned char>(std::lround(value));
  }
  return Colour{rgb[0], rgb[1], rgb[2]};
}

}  // namespace lumvera
