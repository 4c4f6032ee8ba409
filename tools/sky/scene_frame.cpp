// Compass directions turned into the scene's coordinates.
#include "tools/sky/scene_frame.h"

#include <cmath>

#include "model/angles.h"

namespace lumvera {

namespace {

struct NorthName {
  NorthAxis axis;
  const char* name;
  double scene_azimuth;  // the north axis's own azimuth in the scene frame
};

constexpr NorthName NORTH_NAMES[] = {{NorthAxis::PLUS_Z, "+z", 0},
                                     {NorthAxis::PLUS_X, "+x", 90},
                                     {NorthAxis::MINUS_Z, "-z", 180},
                                     {NorthAxis::MINUS_X, "-x", 270}};

const NorthName& Entry(NorthAxis north) {
  for (const NorthName& entry : NORTH_NAMES)
    if (entry.axis == north) return entry;
  return NORTH_NAMES[0];
}

// The horizontal unit vector at a scene azimuth in degrees.
std::array<double, 3> Horizontal(double scene_azimuth) {
  const double a = Radians(scene_azimuth);
  return {std::sin(a), 0, std::cos(a)};
}

}  // namespace

bool ReadNorthAxis(const std::string& text, NorthAxis& north, std::string& error) {
  for (const NorthName& entry : NORTH_NAMES) {
    if (text == entry.name) {
      north = entry.axis;
      return true;
    }
  }
  error = "unknown north axis '" + text + "': north is one of the scene's axes +z, -z, +x, -x";
  return false;
}

const char* NorthAxisName(NorthAxis north) { return Entry(north).name; }

std::array<double, 3> NorthVector(NorthAxis north) {
  return Horizontal(Entry(north).scene_azimuth);
}

std::array<double, 3> EastVector(NorthAxis north) { return Horizontal(SceneAzimuth(90, north)); }

double SceneAzimuth(double compass_azimuth, NorthAxis north) {
  // With y up, east = north x up lies a quarter turn from north against the scene's own
  // sense of azimuth (from +z towards +x), so compass azimuths count backwards.
  double azimuth = std::fmod(Entry(north).scene_azimuth - compass_azimuth, 360.0);
  if (azimuth < 0) azimuth += 360;
  return azimuth < 360 ? azimuth : 0;  // a tiny negative angle plus 360 rounds to 360
}

std::array<double, 3> DirectionTowards(double elevation, double compass_azimuth, NorthAxis north) {
  const double h = Radians(elevation);
  std::array<double, 3> direction = Horizontal(SceneAzimuth(compass_azimuth, north));
  direction[0] *= std::cos(h);
  direction[1] = std::sin(h);
  direction[2] *= std::cos(h);
  return direction;
}

}  // namespace lumvera
