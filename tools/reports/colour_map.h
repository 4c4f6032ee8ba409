// A perceptual colour map from dark violet through blue and green to yellow: lightness
// rises steadily, so equal steps of the value look like equal steps of colour.
#pragma once

namespace lumvera {

struct Colour {
  unsigned char r, g, b;
};

// The colour of t in 0..1 (clamped; NaN gives the colour of 0).
Colour MapColour(double t);

}  // namespace lumvera
