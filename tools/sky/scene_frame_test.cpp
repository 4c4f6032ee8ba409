// Compass directions in the scene for every choice of north, against the vector of
// Lumvera's sky draw, v = (sin az sin zen, cos zen, cos az sin zen).
#include "tools/sky/scene_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "model/angles.h"

namespace lumvera {

namespace {

using Vector = std::array<double, 3>;

// The usual cross product a × b, computed here on its own to check each east vector against north
// × up.
Vector Cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Each component must agree within 1e-12; the message names the vector and the failing component.
void ExpectVector(const Vector& actual, const Vector& expected, const std::string& what) {
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(actual[k], expected[k], 1e-12) << what << " [" << k << "]";
}

// One choice of north with its expected north and east vectors and the scene azimuth that compass
// 0 must give.
struct NorthCase {
  const char* name;
  NorthAxis axis;
  Vector north;
  Vector east;
  double scene_azimuth_of_north;
};

// y is up and east = north x up.
const NorthCase NORTHS[] = {
    {"+z", NorthAxis::PLUS_Z, {0, 0, 1}, {-1, 0, 0}, 0},
    {"-z", NorthAxis::MINUS_Z, {0, 0, -1}, {1, 0, 0}, 180},
    {"+x", NorthAxis::PLUS_X, {1, 0, 0}, {0, 0, 1}, 90},
    {"-x", NorthAxis::MINUS_X, {-1, 0, 0}, {0, 0, -1}, 270},
};

TEST(SceneFrameTest, NamesAreReadBackAndOthersRefused) {
  for (const NorthCase& c : NORTHS) {
    NorthAxis axis = NorthAxis::PLUS_Z;
    std::string error;
    ASSERT_TRUE(ReadNorthAxis(c.name, axis, error)) << c.name;
    EXPECT_EQ(axis, c.axis);
    EXPECT_STREQ(NorthAxisName(axis), c.name);
  }
  // Names must match exactly: a missing sign, another axis, a word, the empty string and upper
  // case are all refused, with the text repeated in the error.
  for (const char* name : {"z", "+y", "north", "", "+Z"}) {
    NorthAxis axis = NorthAxis::PLUS_Z;
    std::string error;
    EXPECT_FALSE(ReadNorthAxis(name, axis, error)) << name;
    EXPECT_EQ(error, std::string("unknown north axis '") + name +
                         "': north is one of the scene's axes +z, -z, +x, -x");
  }
}

TEST(SceneFrameTest, NorthAndEastForEveryNorth) {
  const Vector up = {0, 1, 0};
  for (const NorthCase& c : NORTHS) {
    ExpectVector(NorthVector(c.axis), c.north, std::string("north ") + c.name);
    ExpectVector(EastVector(c.axis), c.east, std::string("east ") + c.name);
    // E.g. for +z: (0,0,1) × (0,1,0) = (-1,0,0), the east of the table above.
    ExpectVector(Cross(NorthVector(c.axis), up), c.east, std::string("north x up ") + c.name);
  }
}

TEST(SceneFrameTest, CompassDirectionsForEveryNorth) {
  struct Direction {
    double elevation;
    double compass;
  };
  // Takes in compass angles outside 0 to 360 (-90, 720), the zenith at 90 and a near-full turn at
  // 359.
  const Direction directions[] = {{0, 0},    {0, 90},   {0, 180},  {0, 270},  {30, 45},
                                  {60, 200}, {10, 359}, {90, 123}, {45, -90}, {20, 720}};
  for (const NorthCase& c : NORTHS) {
    for (const Direction& d : directions) {
      const std::string what = std::string(c.name) + " at " + std::to_string(d.elevation) + "," +
                               std::to_string(d.compass);
      // Straight from the compass: cos h (cos A north + sin A east) + sin h up.
      const double h = d.elevation / DEGREES_PER_RADIAN;
      const double a = d.compass / DEGREES_PER_RADIAN;
      Vector expected;
      for (int k = 0; k < 3; ++k)
        expected[k] = std::cos(h) * (std::cos(a) * c.north[k] + std::sin(a) * c.east[k]);
      expected[1] += std::sin(h);
      const Vector direction = DirectionTowards(d.elevation, d.compass, c.axis);
      ExpectVector(direction, expected, what);

      // The scene azimuth puts the same direction into the vector of Lumvera's sky draw.
      const double az = SceneAzimuth(d.compass, c.axis);
      // The range holds for every input, -90 and 720 included.
      EXPECT_GE(az, 0) << what;
      EXPECT_LT(az, 360) << what;
      const double zen = PI / 2 - h;
      const double sa = std::sin(az / DEGREES_PER_RADIAN), ca = std::cos(az / DEGREES_PER_RADIAN);
      // The sky-draw vector is compared only below the zenith.
      if (d.elevation < 90) {
        ExpectVector({sa * std::sin(zen), std::cos(zen), ca * std::sin(zen)}, expected, what);
      }
    }
    EXPECT_DOUBLE_EQ(SceneAzimuth(0, c.axis), c.scene_azimuth_of_north) << c.name;
  }
}

TEST(SceneFrameTest, SceneAzimuthsStayBelowAFullTurn) {
  // -1e-18 plus 360 rounds to 360, and SceneAzimuth must give 0 instead.
  EXPECT_EQ(SceneAzimuth(1e-18, NorthAxis::PLUS_Z), 0);
  // With +z north, 0 - 90 = -90 becomes 270: east lies along -x.
  EXPECT_DOUBLE_EQ(SceneAzimuth(90, NorthAxis::PLUS_Z), 270);
  // -270 is the same compass direction as 90, so it gives the same 270.
  EXPECT_DOUBLE_EQ(SceneAzimuth(-270, NorthAxis::PLUS_Z), 270);
  // For -x north, fmod(270 - 360, 360) = -90, which becomes 270.
  EXPECT_DOUBLE_EQ(SceneAzimuth(360, NorthAxis::MINUS_X), 270);
}

}  // namespace

}  // namespace lumvera
