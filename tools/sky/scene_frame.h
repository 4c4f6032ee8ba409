// Compass directions in Lumvera's scene: y is up, and one horizontal axis points north.
// Lumvera's sky table measures azimuths from +z towards +x.
#pragma once

#include <array>
#include <string>

namespace lumvera {

enum class NorthAxis { PLUS_Z, MINUS_Z, PLUS_X, MINUS_X };

// Reads "+z", "-z", "+x" or "-x"; false with a message naming them otherwise.
bool ReadNorthAxis(const std::string& text, NorthAxis& north, std::string& error);

// "+z", "-z", "+x" or "-x".
const char* NorthAxisName(NorthAxis north);

// Unit vectors in the scene: north, and east = north x up.
std::array<double, 3> NorthVector(NorthAxis north);
std::array<double, 3> EastVector(NorthAxis north);

// The azimuth in the scene frame (degrees from +z towards +x, from 0 up to 360) of a
// compass azimuth (degrees from north, clockwise seen from above: east is 90).
double SceneAzimuth(double compass_azimuth, NorthAxis north);

// The unit vector in the scene pointing towards an elevation above the horizon and a
// compass azimuth, both in degrees.
std::array<double, 3> DirectionTowards(double elevation, double compass_azimuth, NorthAxis north);

}  // namespace lumvera
