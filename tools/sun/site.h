// A place on Earth as the user gives it: latitude and longitude in degrees.
#pragma once

#include <string>
#include <string_view>

namespace lumvera {

struct Site {
  double latitude = 0;   // degrees, north positive, -90 to 90
  double longitude = 0;  // degrees, east positive, -180 to 180
};

// Reads "LATITUDE,LONGITUDE" in decimal degrees ("52.0,5.7", "-33.9, 18.4"). False with a
// message for another shape or a value out of range.
bool ParseSite(std::string_view text, Site& site, std::string& error);

}  // namespace lumvera
