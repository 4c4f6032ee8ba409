// The sky models by name and their relative radiance: CIE S 011 (ISO 15469, Darula and
// Kittler 2002) for the standard general skies, Moon and Spencer (1942) for the overcast.
#include "tools/sky/sky_model.h"

#include <algorithm>
#include <cmath>

#include "model/angles.h"

namespace lumvera {

namespace {

// ReadSkyModel tests for this prefix and then skips its four characters with substr(4), and
// SkyModelName puts it back, so every CIE name it writes is read back.
constexpr const char* CIE_PREFIX = "cie:";

// The a and b of the gradation phi(theta) = 1 + a exp(b / cos theta), as SkyGradation evaluates
// it.
struct Gradation {
  double a, b;
};
// The c, d and e of the indicatrix f(chi) = 1 + c (exp(d chi) - exp(d pi / 2)) + e cos^2 chi, as
// SkyIndicatrix evaluates it.
struct Indicatrix {
  double c, d, e;
};

// Gradation groups I to VI and indicatrix groups 1 to 6.
constexpr Gradation GRADATIONS[] = {{4.0, -0.70},  {1.1, -0.8},   {0, -1.0},
                                    {-1.0, -0.55}, {-1.0, -0.32}, {-1.0, -0.15}};
// Group 1 has c = 0 and e = 0, which SkyIndicatrix takes as a flat indicatrix and answers with
// exactly 1.
constexpr Indicatrix INDICATRICES[] = {{0, -1.0, 0},     {2, -1.5, 0.15},  {5, -2.5, 0.30},
                                       {10, -3.0, 0.45}, {16, -3.0, 0.30}, {24, -2.8, 0.15}};

// Both group numbers count from 1, and ShapeSky subtracts 1 to index GRADATIONS and INDICATRICES.
struct CieType {
  int gradation;   // group I to VI as 1 to 6
  int indicatrix;  // group 1 to 6
  const char* description;
};

// Entry k - 1 is CIE type k, so TypeOf and the descriptions depend on this order.
constexpr CieType CIE_TYPES[CIE_SKY_TYPES] = {
    {1, 1, "overcast, steep gradation towards the zenith, the same in every azimuth"},
    {1, 2, "overcast, steep gradation, slight brightening towards the sun"},
    {2, 1, "overcast, moderate gradation, the same in every azimuth"},
    {2, 2, "overcast, moderate gradation, slight brightening towards the sun"},
    {3, 1, "uniform luminance"},
    {3, 2, "partly cloudy, no gradation, slight brightening towards the sun"},
    {3, 3, "partly cloudy, no gradation, brighter circumsolar region"},
    {3, 4, "partly cloudy, no gradation, distinct solar corona"},
    {4, 2, "partly cloudy, the sun obscured"},
    {4, 3, "partly cloudy, brighter circumsolar region"},
    {4, 4, "white-blue sky, distinct solar corona"},
    {5, 4, "CIE standard clear sky, low turbidity"},
    {5, 5, "CIE standard clear sky, polluted atmosphere"},
    {6, 5, "cloudless turbid sky, broad solar corona"},
    {6, 6, "white-blue turbid sky, broad solar corona"},
};

// The uniform sky's groups: no gradation, no indicatrix.
constexpr CieType UNIFORM_TYPE = CIE_TYPES[4];

// Non-CIE kinds and out-of-range types get the uniform groups, so ShapeSky always indexes within
// both tables; the overcast sky's own gradation comes from the overcast flag instead.
const CieType& TypeOf(const SkyModel& model) {
  if (model.kind == SkyKind::CIE && model.cie_type >= 1 && model.cie_type <= CIE_SKY_TYPES)
    return CIE_TYPES[model.cie_type - 1];
  return UNIFORM_TYPE;
}

// "1" to "15", digits only, without a leading zero.
bool ReadCieType(const std::string& text, int& type) {
  // Refuses an empty string, anything longer than "15", and a leading zero, so "0" and "012" fail
  // here.
  if (text.empty() || text.size() > 2 || text[0] == '0') return false;
  // The digit check comes before std::stoi, which would read "+5", " 5" and "5x" as 5.
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  type = std::stoi(text);
  // Two digits can still be out of range: "16" is read, then refused here.
  return type >= 1 && type <= CIE_SKY_TYPES;
}

}  // namespace

bool ReadSkyModel(const std::string& text, SkyModel& model, std::string& error) {
  int type = 0;
  if (text == "uniform") {
    model = {SkyKind::UNIFORM, 0};
  } else if (text == "overcast") {
    model = {SkyKind::OVERCAST, 0};
  } else if (text.rfind(CIE_PREFIX, 0) == 0 && ReadCieType(text.substr(4), type)) {
    model = {SkyKind::CIE, type};
  } else {
    // On failure the model is left as it was and the message quotes the text and lists every
    // accepted name.
    error = "unknown sky model '" + text +
            "': the models are uniform, overcast and cie:1 to cie:15 (the CIE standard general "
            "skies)";
    return false;
  }
  return true;
}

std::string SkyModelName(const SkyModel& model) {
  switch (model.kind) {
    case SkyKind::UNIFORM:
      return "uniform";
    case SkyKind::OVERCAST:
      return "overcast";
    case SkyKind::CIE:
      break;
  }
  return CIE_PREFIX + std::to_string(model.cie_type);
}

std::string SkyModelDescription(const SkyModel& model) {
  switch (model.kind) {
    case SkyKind::UNIFORM:
      return "uniform sky";
    case SkyKind::OVERCAST:
      return "traditional overcast sky, (1 + 2 cos zenith) / 3";
    case SkyKind::CIE:
      break;
  }
  return "CIE standard general sky " + std::to_string(model.cie_type) + ": " +
         TypeOf(model).description;
}

bool SkyDependsOnSun(const SkyModel& model) {
  // CIE types 1, 3 and 5 have indicatrix group 1 and are flat in azimuth, so only the other twelve
  // need the sun.
  return model.kind == SkyKind::CIE && TypeOf(model).indicatrix != 1;
}

SkyShape ShapeSky(const SkyModel& model, const SunAngles& sun) {
  const CieType& type = TypeOf(model);
  const Gradation& gradation = GRADATIONS[type.gradation - 1];
  const Indicatrix& indicatrix = INDICATRICES[type.indicatrix - 1];
  SkyShape shape;
  shape.overcast = model.kind == SkyKind::OVERCAST;
  shape.a = gradation.a;
  shape.b = gradation.b;
  shape.c = indicatrix.c;
  shape.d = indicatrix.d;
  shape.e = indicatrix.e;
  // exp(d pi / 2) is worked out once here so that SkyIndicatrix does not recompute it on every
  // call.
  shape.exp_quarter = std::exp(shape.d * PI / 2);
  shape.cos_sun = std::cos(sun.zenith);
  shape.sin_sun = std::sin(sun.zenith);
  shape.sun_azimuth = sun.azimuth;
  // At the zenith the angle to the sun is the sun's own zenith angle and cos zenith is 1, so this
  // scale makes SkyRadiance exactly 1 there; for the overcast and uniform skies both factors are 1
  // and the scale is 1.
  shape.scale = 1 / (SkyIndicatrix(shape, shape.cos_sun) * SkyGradation(shape, 1));
  return shape;
}

double SkyGradation(const SkyShape& shape, double cos_zenith) {
  // The overcast gradation is clamped at the horizon: any direction below it gets 1/3.
  if (shape.overcast) return (1 + 2 * std::max(cos_zenith, 0.0)) / 3;
  // At and below the horizon exp(b / cos) has fallen to 0.
  if (cos_zenith <= 0) return 1;
  // As the zenith angle grows the exponent grows: b = -0.7 at 60 degrees, where cos is 0.5, gives
  // exp(-1.4).
  return 1 + shape.a * std::exp(shape.b / cos_zenith);
}

double SkyIndicatrix(const SkyShape& shape, double cos_to_sun) {
  if (shape.c == 0 && shape.e == 0) return 1;
  // Rounding in the dot product can take cos chi just past ±1, and std::acos would then return
  // NaN.
  const double cos_chi = std::clamp(cos_to_sun, -1.0, 1.0);
  const double chi = std::acos(cos_chi);
  // At chi = pi / 2 the exponential term cancels, so c only moves the radiance away from a right
  // angle to the sun.
  return 1 + shape.c * (std::exp(shape.d * chi) - shape.exp_quarter) + shape.e * cos_chi * cos_chi;
}

double SkyRadiance(const SkyShape& shape, double zenith, double azimuth) {
  const double cos_zenith = std::cos(zenith);
  // The cosine of the angle to the sun, from the spherical law of cosines over the two zenith
  // angles and their azimuth difference.
  const double cos_to_sun = shape.cos_sun * cos_zenith + shape.sin_sun * std::sin(zenith) *
                                                             std::cos(azimuth - shape.sun_azimuth);
  return SkyIndicatrix(shape, cos_to_sun) * SkyGradation(shape, cos_zenith) * shape.scale;
}

double SkyRadiance(const SkyModel& model, const SunAngles& sun, double zenith, double azimuth) {
  // Builds the shape again on every call, so callers that need many samples of one sky use the
  // SkyShape overload.
  return SkyRadiance(ShapeSky(model, sun), zenith, azimuth);
}

}  // namespace lumvera
