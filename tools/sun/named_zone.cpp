// The tz database through the date library, or its absence.
#include "tools/sun/named_zone.h"

#if LUMVERA_NAMED_ZONES
#include <date/tz.h>

#include <chrono>
#include <stdexcept>
#endif

namespace lumvera {

#if LUMVERA_NAMED_ZONES

// With LUMVERA_NAMED_ZONES set, these functions pass each request to the date library's tz
// database. Without it, the second set below gives fixed answers.
bool NamedZonesAvailable() { return true; }

// date::locate_zone throws for an unknown name. The catch turns that into a null return with a
// message quoting the text, so callers test the pointer instead of catching.
const date::time_zone* FindNamedZone(std::string_view text, std::string& error) {
  try {
    return date::locate_zone(text);
  } catch (const std::exception&) {
    error = "no zone of the tz database is named \"" + std::string(text) + "\"";
    return nullptr;
  }
}

// The offset is read from the zone's sys_info at that UTC instant, so daylight saving time is
// included. duration_cast truncates to whole minutes. zone must not be null.
int NamedZoneOffsetMinutes(const date::time_zone* zone, std::int64_t utc_milliseconds) {
  const date::sys_info info = zone->get_info(
      date::sys_time<std::chrono::milliseconds>{std::chrono::milliseconds{utc_milliseconds}});
  return static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(info.offset).count());
}

// choose::earliest takes the earlier instant when the clocks went back over a local time:
// Amsterdam's 2024-10-27 02:30 gives 00:30Z.
std::int64_t NamedZoneToUtc(const date::time_zone* zone, std::int64_t local_seconds) {
  const date::local_seconds local{std::chrono::seconds{local_seconds}};
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             zone->to_sys(local, date::choose::earliest).time_since_epoch())
      .count();
}

std::string NamedZoneName(const date::time_zone* zone) { return std::string(zone->name()); }

#else

bool NamedZonesAvailable() { return false; }

// FindNamedZone always fails here, so no zone pointer reaches the functions below.
const date::time_zone* FindNamedZone(std::string_view, std::string& error) {
  error =
      "this build reads no named zones (it has no tz database); give the offset from UTC in "
      "force, as +02:00";
  return nullptr;
}

int NamedZoneOffsetMinutes(const date::time_zone*, std::int64_t) { return 0; }
// Local seconds are read as UTC: 3600 gives 3600000.
std::int64_t NamedZoneToUtc(const date::time_zone*, std::int64_t local_seconds) {
  return local_seconds * 1000;
}
std::string NamedZoneName(const date::time_zone*) { return ""; }

#endif

}  // namespace lumvera
