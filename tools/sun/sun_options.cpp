// The shared options of a place and a time: each reader's message led by its option.
#include "tools/sun/sun_options.h"

#include <cstdio>

namespace lumvera {

namespace {

// Named adds the option in front of the parser's message only when the parser refused, and returns
// the parser's answer unchanged, so each reader below succeeds or fails exactly as its library
// reader did.
bool Named(const char* option, bool read, std::string& error) {
  if (!read) error = std::string(option) + ": " + error;
  return read;
}

}  // namespace

bool ReadSiteOption(const std::string& text, Site& site, std::string& error) {
  // The parser runs first because it is an argument, so error already holds its message when Named
  // adds the prefix.
  return Named("--site", ParseSite(text, site, error), error);
}

bool ReadZoneOption(const std::string& text, TimeZone& zone, std::string& error) {
  return Named("--tz", ParseTimeZone(text, zone, error), error);
}

bool ReadTimeOption(const std::string& text, const TimeZone& zone, Instant& instant,
                    std::string& error) {
  return Named("--time", ParseTimestamp(text, zone, instant, error), error);
}

bool ReadDayOption(const std::string& text, CivilDate& date, std::string& error) {
  return Named("--day", ParseDate(text, date, error), error);
}

std::string SiteText(const Site& site) {
  char text[64];
  // "%g" keeps up to six significant digits and drops trailing zeros, so 51.97 and 5.66 give
  // "51.97,5.66".
  std::snprintf(text, sizeof text, "%g,%g", site.latitude, site.longitude);
  return text;
}

}  // namespace lumvera
