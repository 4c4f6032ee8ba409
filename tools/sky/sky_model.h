// The sky models lumvera-sky knows by name: a uniform sky, the traditional overcast sky
// and the fifteen CIE standard general skies, and the radiance of each relative to its
// zenith's.
#pragma once

#include <string>

namespace lumvera {

enum class SkyKind { UNIFORM, OVERCAST, CIE };

constexpr int CIE_SKY_TYPES = 15;

struct SkyModel {
  SkyKind kind = SkyKind::UNIFORM;
  int cie_type = 0;  // 1 to CIE_SKY_TYPES for a CIE standard general sky
};

// Where the sun stands, in radians: its zenith angle, and its azimuth in the frame the
// sky's azimuths are given in (only their difference counts).
struct SunAngles {
  double zenith = 0;
  double azimuth = 0;
};

// Reads "uniform", "overcast" or "cie:1" ... "cie:15"; false with a message naming the
// accepted ones otherwise.
bool ReadSkyModel(const std::string& text, SkyModel& model, std::string& error);

// The name ReadSkyModel reads, and a description in words.
std::string SkyModelName(const SkyModel& model);
std::string SkyModelDescription(const SkyModel& model);

// True for the skies that brighten towards the sun: the CIE types whose indicatrix
// group is not 1.
bool SkyDependsOnSun(const SkyModel& model);

// A model with the sun in place: the gradation over the zenith angle and the indicatrix
// over the angle to the sun, L = f(chi) phi(theta) / (f(theta_sun) phi(0)) (CIE S 011).
// The uniform sky is CIE type 5; the overcast sky has the gradation (1 + 2 cos theta) / 3.
struct SkyShape {
  bool overcast = false;
  double a = 0, b = -1;         // gradation
  double c = 0, d = -1, e = 0;  // indicatrix
  double exp_quarter = 0;       // exp(d pi / 2), its exponential at a right angle to the sun
  double cos_sun = 1, sin_sun = 0, sun_azimuth = 0;
  double scale = 1;  // 1 / (f(theta_sun) phi(0)): the zenith's radiance is 1
};

SkyShape ShapeSky(const SkyModel& model, const SunAngles& sun);

// phi(theta) from cos theta (the horizon's is 1), and f(chi) from cos chi.
double SkyGradation(const SkyShape& shape, double cos_zenith);
double SkyIndicatrix(const SkyShape& shape, double cos_to_sun);

// The radiance at a zenith angle and azimuth (radians), relative to the zenith's.
double SkyRadiance(const SkyShape& shape, double zenith, double azimuth);
double SkyRadiance(const SkyModel& model, const SunAngles& sun, double zenith, double azimuth);

}  // namespace lumvera
