// The pictures' colour scale and the organs' colours on it.
#include "tools/reports/picture_colours.h"

#include <algorithm>

namespace lumvera {

namespace {

// The number of ticks asked of MakeTicks for every scale, whether fixed or taken from the values.
constexpr int WANTED_TICKS = 5;

}  // namespace

Ticks PictureTicks(const Picture& picture, const PictureScale& scale) {
  // A fixed scale ignores the organs' values entirely.
  if (scale.fixed) return MakeTicks(scale.low, scale.high, WANTED_TICKS, true);
  bool any = false;
  double low = 0, high = 0;
  // Only organs present in both vectors and marked answered count. With none answered, low and
  // high stay 0.
  for (std::size_t o = 0; o < picture.value.size() && o < picture.answered.size(); ++o) {
    if (!picture.answered[o]) continue;
    // The first answered value seeds both ends, so all-negative values do not keep 0 as the top.
    // For example, −3 and −1 give low −3 and high −1.
    low = any ? std::min(low, picture.value[o]) : picture.value[o];
    high = any ? std::max(high, picture.value[o]) : picture.value[o];
    any = true;
  }
  return MakeTicks(low, high, WANTED_TICKS, false);
}

double ScalePosition(const Ticks& ticks, double value) {
  const double span = ticks.high - ticks.low;
  // A zero-width scale, such as when every organ has the same value, puts each value at the
  // middle, 0.5.
  return span > 0 ? (value - ticks.low) / span : 0.5;
}

Colour OrganColour(const Picture& picture, const Ticks& ticks, std::size_t organ) {
  // An organ index beyond either vector, or an organ without an answer, gets the grey. This is
  // checked before any indexing.
  if (organ >= picture.answered.size() || !picture.answered[organ] || organ >= picture.value.size())
    return UNANSWERED_COLOUR;
  return MapColour(ScalePosition(ticks, picture.value[organ]));
}

}  // namespace lumvera
