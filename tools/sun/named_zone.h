// Zones of the tz database ("Europe/Amsterdam") with their daylight saving time, read from
// the system's database (Debian's tzdata) by the date library when the build has it; a
// build without it (Windows) reads fixed offsets only and says so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace date {
class time_zone;
}

namespace lumvera {

// Whether this build reads named zones.
bool NamedZonesAvailable();

// The zone of the database named text; null, with a message, when there is none.
const date::time_zone* FindNamedZone(std::string_view text, std::string& error);

// The zone's offset from UTC in minutes, east positive, at a UTC instant in milliseconds.
int NamedZoneOffsetMinutes(const date::time_zone* zone, std::int64_t utc_milliseconds);

// The UTC instant, in milliseconds, of a local time given in seconds since 1970-01-01 local
// midnight: the earlier when the clocks went back over it, the moment the clocks jumped when
// they skipped it.
std::int64_t NamedZoneToUtc(const date::time_zone* zone, std::int64_t local_seconds);

// "Europe/Amsterdam".
std::string NamedZoneName(const date::time_zone* zone);

}  // namespace lumvera
