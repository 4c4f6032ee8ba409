// How the pictures colour the canopy: the scale's ticks over the organs' values and
// each organ's colour on it. The SVG and the 3-D page both take their colours here,
// so that a change of what the colours show reaches both.
#pragma once

#include <cstddef>

#include "tools/reports/colour_map.h"
#include "tools/reports/nice_numbers.h"
#include "tools/reports/svg_picture.h"

namespace lumvera {

// An organ without an answer.
constexpr Colour UNANSWERED_COLOUR = {128, 128, 128};

// The scale's ends and round ticks: fixed by the user, or over the answered organs' values.
Ticks PictureTicks(const Picture& picture, const PictureScale& scale);

// The colour of an organ on that scale; values beyond it take its end colours.
Colour OrganColour(const Picture& picture, const Ticks& ticks, std::size_t organ);

// Where a value lies along the scale, 0 at its low end and 1 at its high end (not clamped).
double ScalePosition(const Ticks& ticks, double value);

}  // namespace lumvera
