// Reading a site from the user's text, with its ranges checked.
#include "tools/sun/site.h"

#include <cstdio>

#include "tools/sun/text_fields.h"

namespace lumvera {

namespace {

// %g of value, as the user would have written it.
std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

bool ParseSite(std::string_view text, Site& site, std::string& error) {
  const std::size_t comma = text.find(',');
  double latitude = 0, longitude = 0;
  if (comma == std::string_view::npos ||
      !ReadDecimal(TrimBlanks(text.substr(0, comma)), latitude) ||
      !ReadDecimal(TrimBlanks(text.substr(comma + 1)), longitude)) {
    error =
        "expected a site LATITUDE,LONGITUDE in degrees, north and east positive, such as "
        "52.0,5.7, not " +
        Quoted(text);
    return false;
  }
  if (latitude < -90 || latitude > 90) {
    error = "the latitude must be from -90 to 90 degrees, not " + NumberText(latitude);
    return false;
  }
  if (longitude < -180 || longitude > 180) {
    error = "the longitude must be from -180 to 180 degrees (east positive), not " +
            NumberText(longitude);
    return false;
  }
  site = {latitude, longitude};
  return true;
}

}  // namespace lumvera
