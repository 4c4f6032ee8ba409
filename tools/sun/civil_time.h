// Civil time for the sun library: UTC instants, calendar dates, fixed offsets from UTC,
// their readers and their text.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace date {
class time_zone;
}

namespace lumvera {

// A moment in UTC, in milliseconds since 1970-01-01 00:00 UTC. An integer keeps times read
// from text exact and comparable; milliseconds keep computed moments (solar noon) precise.
struct Instant {
  std::int64_t milliseconds = 0;
  friend auto operator<=>(const Instant&, const Instant&) = default;
};

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to the month's length
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// A fixed offset from UTC, east positive, or a zone of the tz database, whose offset
// follows its daylight saving time (see named_zone.h).
struct TimeZone {
  int offset_minutes = 0;                  // when named is null
  const date::time_zone* named = nullptr;  // owned by the database, which lives on
};

// The offset from UTC in minutes, east positive, in force at instant.
int OffsetMinutesAt(const TimeZone& zone, Instant instant);

// The widest offset in use on Earth (Kiribati, UTC+14).
constexpr int MAX_ZONE_OFFSET_MINUTES = 14 * 60;

constexpr std::int64_t MILLISECONDS_PER_SECOND = 1000;
constexpr std::int64_t SECONDS_PER_DAY = 86400;

// What a time zone may be, for messages: "expected an offset from UTC such as ..., or a
// zone of the tz database such as Europe/Amsterdam" (without the zones where the build has
// no tz database).
std::string TimeZoneForms();

// Readers of the user's text. Each returns false with a message that says what was
// expected; on success it sets only its output.
// A date YYYY-MM-DD that exists in the Gregorian calendar.
bool ParseDate(std::string_view text, CivilDate& date, std::string& error);
// A time of day H:MM, HH:MM or HH:MM:SS, from 00:00:00 to 23:59:59, as seconds since midnight.
bool ParseTimeOfDay(std::string_view text, int& seconds_of_day, std::string& error);
// An offset from UTC: Z, UTC, +02:00, -0530, +2, UTC+01:00, UTC-3 (letters in any case), or
// a zone of the tz database, Europe/Amsterdam, where the build reads them.
bool ParseTimeZone(std::string_view text, TimeZone& zone, std::string& error);
// YYYY-MM-DDTHH:MM[:SS] or YYYY-MM-DD HH:MM[:SS], followed (directly or after blanks) by an
// optional time zone; without one the time is local time in default_zone.
bool ParseTimestamp(std::string_view text, const TimeZone& default_zone, Instant& instant,
                    std::string& error);

// The instant at seconds_of_day after the local midnight that starts date in zone.
Instant LocalToInstant(const CivilDate& date, int seconds_of_day, const TimeZone& zone);
// The local date of instant in zone.
CivilDate LocalDate(Instant instant, const TimeZone& zone);
// 1 for January 1st, up to 365 or 366.
int DayOfYear(const CivilDate& date);

// The Julian day of instant (2451545.0 at 2000-01-01 12:00 UTC), as the solar formulas
// take it.
double JulianDay(Instant instant);
// Minutes since the UTC midnight before instant, from 0 to below 1440.
double UtcMinutesOfDay(Instant instant);

// "UTC" for a zero offset, otherwise "UTC+02:00", "UTC-05:30"; a named zone's name.
std::string FormatTimeZone(const TimeZone& zone);
// Local time in zone as "YYYY-MM-DD HH:MM:SS", for table cells (milliseconds dropped).
std::string FormatLocalTime(Instant instant, const TimeZone& zone);
// The same followed by the offset in force, "2024-06-21 14:00:00 UTC+02:00" (also for a named
// zone, so that a time the clocks pass twice is told apart): what ParseTimestamp reads.
std::string FormatTimestamp(Instant instant, const TimeZone& zone);

}  // namespace lumvera
