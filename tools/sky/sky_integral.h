// Integrals of a sky's radiance over patches of the upper hemisphere: the weight of
// radiance x solid angle and its moment in cos zenith, the mean cosine of the directions
// drawn in proportion to that weight, and the mean radiance round a circle of the sky.
#pragma once

#include "tools/sky/sky_model.h"

namespace lumvera {

// A patch of sky between two elevations and two azimuths, in radians.
struct SkyPatch {
  double elevation_low;
  double elevation_high;
  double azimuth_low;
  double azimuth_high;
};

// The integral of L dOmega over a patch, and of L cos(zenith) dOmega.
struct SkyMoments {
  double weight = 0;
  double cosine = 0;
};

// The two integrals by Gauss-Legendre quadrature, three points per piece, with the
// elevations cut into elevation_pieces and the azimuths into azimuth_pieces.
SkyMoments IntegrateSky(const SkyShape& shape, const SkyPatch& patch, int elevation_pieces,
                        int azimuth_pieces);

// The number of pieces that cuts an angle (radians) into pieces of at most max_piece.
int PiecesOf(double angle, double max_piece);

// E[cos zenith] of directions drawn in proportion to radiance x solid angle over the
// whole upper hemisphere: the model's own value, by a fine integral.
double ModelMeanCosine(const SkyShape& shape);

// The radiance averaged over every azimuth at one zenith angle (radians).
double MeanRadianceAtZenith(const SkyShape& shape, double zenith);

}  // namespace lumvera
