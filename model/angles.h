// The circle's constant and the degree, for every part that turns angles.
#pragma once

namespace lumvera {

constexpr double PI = 3.14159265358979323846;
constexpr double DEGREES_PER_RADIAN = 180.0 / PI;

constexpr double Radians(double degrees) { return degrees / DEGREES_PER_RADIAN; }
constexpr double Degrees(double radians) { return radians * DEGREES_PER_RADIAN; }

}  // namespace lumvera
