// Reading and writing civil time: Gregorian dates through the standard library's
// calendar, fixed offsets from UTC, and the Julian day of an instant.
#include "tools/sun/civil_time.h"

#include <chrono>
#include <cstdio>

#include "tools/sun/named_zone.h"
#include "tools/sun/text_fields.h"

namespace lumvera {

namespace {

constexpr std::int64_t MILLISECONDS_PER_DAY = SECONDS_PER_DAY * MILLISECONDS_PER_SECOND;
// The Julian day at 1970-01-01 00:00 UTC.
constexpr double UNIX_EPOCH_JULIAN_DAY = 2440587.5;

// Indexed by month minus one, so CheckDate reads it only after it has confirmed that the month is
// from 1 to 12.
const char* const MONTH_NAMES[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number written by count digits at text[start]; false unless all are digits.
bool ReadDigits(std::string_view text, std::size_t start, std::size_t count, int& value) {
  // The bounds check comes first, so a text too short fails before any index past its end is read.
  if (start + count > text.size()) return false;
  // On a non-digit, value keeps the digits read so far; callers use it only when true comes back.
  value = 0;
  for (std::size_t i = start; i < start + count; ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Division that rounds toward minus infinity, where C++ truncates toward zero: FloorDivide(-1,
// 1000) is -1 rather than 0, so instants before 1970 fall into the second or day before, not
// after.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // The quotient is lowered only when there is a remainder and the signs differ, the one case
  // where truncation rounded up.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Counts days through the std::chrono Gregorian calendar, negative before 1970; the fields are not
// checked here.
std::int64_t DaysSince1970(const CivilDate& date) {
  using namespace std::chrono;
  const year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month)},
                           day{static_cast<unsigned>(date.day)}};
  return sys_days{ymd}.time_since_epoch().count();
}

// The inverse of DaysSince1970: day 0 is 1970-01-01 and day -1 the day before it.
CivilDate DateOfDay(std::int64_t days_since_1970) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{days{days_since_1970}}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// year_month_day_last takes the month's last day from the library, leap years included: February
// has 29 days in 2024 and 2000 but 28 in 1900.
int DaysInMonth(int year, int month) {
  using namespace std::chrono;
  const year_month_day_last last{std::chrono::year{year},
                                 month_day_last{std::chrono::month{static_cast<unsigned>(month)}}};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

// Raises ASCII lower-case letters of text before comparing, so upper must already be upper-case;
// lengths must match, so "UTCX" is not "UTC".
bool UpperEquals(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        (text[i] >= 'a' && text[i] <= 'z') ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    if (c != upper[i]) return false;
  }
  return true;
}

// The part of an offset after its sign: H, HH, HHMM, H:MM or HH:MM. False when the text
// has none of these shapes; minutes beyond 59 are returned for the caller to refuse.
bool ReadOffsetBody(std::string_view body, int& hours, int& minutes) {
  // Reset first so that the H and HH forms come back with zero minutes.
  minutes = 0;
  const std::size_t colon = body.find(':');
  if (colon != std::string_view::npos) {
    // The colon must follow one or two hour digits and be followed by exactly two minute digits:
    // "5:45" passes, "2:5" and "123:00" do not.
    if (colon < 1 || colon > 2 || body.size() != colon + 3) return false;
    return ReadDigits(body, 0, colon, hours) && ReadDigits(body, colon + 1, 2, minutes);
  }
  if (body.size() == 1 || body.size() == 2) return ReadDigits(body, 0, body.size(), hours);
  // HHMM is two digits of hours then two of minutes: "0530" is 5 hours 30 minutes.
  if (body.size() == 4) return ReadDigits(body, 0, 2, hours) && ReadDigits(body, 2, 2, minutes);
  // Any other length, such as the three digits of "123", is no offset shape.
  return false;
}

std::string TwoDigits(int value) {
  char text[16];
  // Zero-pads to at least two digits, so 5 becomes "05"; the buffer holds any int with its
  // terminator.
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// The fields of YYYY-MM-DD, unchecked; false when the text has another shape.
bool ReadDateShape(std::string_view text, CivilDate& date) {
  // Checks shape only, so "2024-13-01" passes here; the digit reads keep the fields non-negative
  // and CheckDate judges their ranges.
  return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
         ReadDigits(text, 0, 4, date.year) && ReadDigits(text, 5, 2, date.month) &&
         ReadDigits(text, 8, 2, date.day);
}

// False, with the reason, when the fields read from text name no day of the calendar.
bool CheckDate(std::string_view text, const CivilDate& date, std::string& error) {
  const std::string lead = std::string(text) + " is not a date: ";
  if (date.month < 1 || date.month > 12) {
    error = lead + "the month must be from 01 to 12";
    return false;
  }
  if (date.day < 1) {
    error = lead + "days are counted from 01";
    return false;
  }
  // Reached only with a month from 1 to 12 and a day of at least 1, so DaysInMonth is given a real
  // month.
  const int length = DaysInMonth(date.year, date.month);
  if (date.day > length) {
    error = lead + MONTH_NAMES[date.month - 1] + " " + std::to_string(date.year) + " has " +
            std::to_string(length) + " days";
    return false;
  }
  return true;
}

struct ClockTime {
  int hour = 0, minute = 0, second = 0;
};

// The fields of H:MM, HH:MM or HH:MM:SS, unchecked; false when the text has another shape.
bool ReadTimeShape(std::string_view text, ClockTime& time) {
  // The first colon splits hour from minute: the hour has one or two digits and the minute exactly
  // two, so "9:05" passes and "12:5" does not.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 1 || colon > 2 ||
      !ReadDigits(text, 0, colon, time.hour) || !ReadDigits(text, colon + 1, 2, time.minute)) {
    return false;
  }
  // Zero unless a seconds field follows, as in the HH:MM form.
  time.second = 0;
  if (text.size() == colon + 3) return true;
  // Otherwise exactly ":SS" must follow; "12:00:0" and "12:00:00:00" fail on their length.
  return text.size() == colon + 6 && text[colon + 3] == ':' &&
         ReadDigits(text, colon + 4, 2, time.second);
}

// False, with the reason, when the fields read from text name no time of day. There are no
// leap seconds: the formulas of the sun count 86400 seconds a day.
bool CheckTime(std::string_view text, const ClockTime& time, std::string& error) {
  const std::string lead = std::string(text) + " is not a time of day: ";
  // The fields were read from digits and cannot be negative, so only upper bounds are checked.
  if (time.hour > 23) {
    error = lead + "the hour must be from 00 to 23";
    return false;
  }
  if (time.minute > 59) {
    error = lead + "the minute must be from 00 to 59";
    return false;
  }
  if (time.second > 59) {
    error = lead + "the second must be from 00 to 59";
    return false;
  }
  return true;
}

int SecondsOfDay(const ClockTime& time) {
  // 13:45 gives (13 * 60 + 45) * 60 = 49500.
  return (time.hour * 60 + time.minute) * 60 + time.second;
}

}  // namespace

bool ParseDate(std::string_view text, CivilDate& date, std::string& error) {
  // Reads into a local copy so that date is set only when both the shape and the calendar checks
  // pass.
  CivilDate read;
  if (!ReadDateShape(text, read)) {
    error = "expected a date YYYY-MM-DD, such as 2024-06-21, not " + Quoted(text);
    return false;
  }
  if (!CheckDate(text, read, error)) return false;
  date = read;
  return true;
}

bool ParseTimeOfDay(std::string_view text, int& seconds_of_day, std::string& error) {
  // As in ParseDate, the output is written only after both checks pass.
  ClockTime time;
  if (!ReadTimeShape(text, time)) {
    error = "expected a time HH:MM or HH:MM:SS, such as 13:45, not " + Quoted(text);
    return false;
  }
  if (!CheckTime(text, time, error)) return false;
  seconds_of_day = SecondsOfDay(time);
  return true;
}

std::string TimeZoneForms() {
  const std::string offsets =
      "expected an offset from UTC such as Z, UTC, +02:00, -0530, +2, UTC+01:00 or UTC-3";
  // The named-zone clause follows NamedZonesAvailable, so the message lists only forms this build
  // reads.
  if (NamedZonesAvailable())
    return offsets + ", or a zone of the tz database such as Europe/Amsterdam";
  return offsets + " (this build reads no named zones: it has no tz database)";
}

bool ParseTimeZone(std::string_view text, TimeZone& zone, std::string& error) {
  // A bare Z or UTC, in any case, is the zero offset with no named zone.
  if (UpperEquals(text, "Z") || UpperEquals(text, "UTC")) {
    zone = TimeZone{};
    return true;
  }
  std::string_view offset = text;
  // The prefix is stripped only when something follows it, so "UTC+" leaves "+", whose empty body
  // is then refused.
  if (offset.size() > 3 && UpperEquals(offset.substr(0, 3), "UTC")) offset.remove_prefix(3);
  int hours = 0, minutes = 0;
  if (offset.empty() || (offset[0] != '+' && offset[0] != '-') ||
      !ReadOffsetBody(offset.substr(1), hours, minutes)) {
    std::string problem;  // the forms below say more
    // Text that starts with a sign, after any UTC prefix, is a malformed offset and is never
    // looked up; other text, such as "CEST" or "2", is looked up whole and the lookup's own
    // problem is dropped.
    const date::time_zone* named = offset.empty() || offset[0] == '+' || offset[0] == '-'
                                       ? nullptr
                                       : FindNamedZone(text, problem);
    if (named != nullptr) {
      zone = TimeZone{0, named};
      return true;
    }
    error = "unknown time zone " + Quoted(text) + ": " + TimeZoneForms();
    return false;
  }
  // Minutes above 59 can come only from the HHMM and H:MM forms.
  if (minutes > 59) {
    error = "time zone " + Quoted(text) + ": the minutes must be from 00 to 59";
    return false;
  }
  const int total = hours * 60 + minutes;
  // The bound is on the size before the sign is applied, so "-14:00" passes and "-14:01" is
  // refused.
  if (total > MAX_ZONE_OFFSET_MINUTES) {
    error = "time zone " + Quoted(text) + " is more than 14 hours from UTC";
    return false;
  }
  // The sign is read after the UTC prefix is removed, so "UTC-3" gives -180 minutes.
  zone = TimeZone{offset[0] == '-' ? -total : total, nullptr};
  return true;
}

bool ParseTimestamp(std::string_view text, const TimeZone& default_zone, Instant& instant,
                    std::string& error) {
  const std::string shape =
      "expected a time YYYY-MM-DDTHH:MM[:SS] or YYYY-MM-DD HH:MM[:SS], such as "
      "2024-06-21 13:45 or 2024-06-21T13:45+02:00, optionally followed by a time zone, not " +
      Quoted(text);
  // The date fills indices 0 to 9 and index 10 is the separator; at least 12 characters leave room
  // for one of the time, and make index 10 safe to read.
  if (text.size() < 12 || (text[10] != 'T' && text[10] != 't' && text[10] != ' ')) {
    error = shape;
    return false;
  }
  // The time runs from index 11 over digits and colons; where it stops the zone begins: in
  // "2023-12-31T23:00UTC-1" it stops at the U, and "+0530" stops it at the sign.
  std::size_t time_end = 11;
  while (time_end < text.size() && (IsDigit(text[time_end]) || text[time_end] == ':')) {
    ++time_end;
  }
  CivilDate date;
  ClockTime time;
  const std::string_view date_text = text.substr(0, 10);
  const std::string_view time_text = text.substr(11, time_end - 11);
  // Both shapes are checked before either range, so a malformed text always gets the shape
  // message.
  if (!ReadDateShape(date_text, date) || !ReadTimeShape(time_text, time)) {
    error = shape;
    return false;
  }
  // A bad date is reported before a bad time.
  if (!CheckDate(date_text, date, error) || !CheckTime(time_text, time, error)) return false;
  TimeZone zone = default_zone;
  // Blanks are trimmed from the zone text, so an all-blank rest keeps default_zone and "00:00  Z
  // " reads as UTC.
  const std::string_view rest = TrimBlanks(text.substr(time_end));
  // A refused zone leaves instant untouched, as every refusal here does.
  if (!rest.empty() && !ParseTimeZone(rest, zone, error)) return false;
  instant = LocalToInstant(date, SecondsOfDay(time), zone);
  return true;
}

int OffsetMinutesAt(const TimeZone& zone, Instant instant) {
  if (zone.named == nullptr) return zone.offset_minutes;
  return NamedZoneOffsetMinutes(zone.named, instant.milliseconds);
}

Instant LocalToInstant(const CivilDate& date, int seconds_of_day, const TimeZone& zone) {
  // Local time counted as if it were UTC, in seconds; a fixed offset is then taken off: 05:30 at
  // +330 minutes is midnight UTC.
  const std::int64_t local = DaysSince1970(date) * SECONDS_PER_DAY + seconds_of_day;
  if (zone.named != nullptr) return {NamedZoneToUtc(zone.named, local)};
  return {(local - std::int64_t{zone.offset_minutes} * 60) * MILLISECONDS_PER_SECOND};
}

CivilDate LocalDate(Instant instant, const TimeZone& zone) {
  // Shifts the instant by the offset in force at it, then floors to whole days: an hour before
  // 1970 in UTC is day -1, 1969-12-31.
  const std::int64_t local = instant.milliseconds + std::int64_t{OffsetMinutesAt(zone, instant)} *
                                                        60 * MILLISECONDS_PER_SECOND;
  return DateOfDay(FloorDivide(local, MILLISECONDS_PER_DAY));
}

int DayOfYear(const CivilDate& date) {
  // January 1st gives a difference of 0, hence the added 1.
  return static_cast<int>(DaysSince1970(date) - DaysSince1970({date.year, 1, 1})) + 1;
}

double JulianDay(Instant instant) {
  // Each day of milliseconds adds 1.0 to the day at the 1970 midnight; the division is in double.
  return UNIX_EPOCH_JULIAN_DAY +
         static_cast<double>(instant.milliseconds) / static_cast<double>(MILLISECONDS_PER_DAY);
}

double UtcMinutesOfDay(Instant instant) {
  // The floored remainder keeps negative instants in range: -1800 seconds is 1410 minutes into the
  // day before.
  const std::int64_t into_day =
      instant.milliseconds -
      FloorDivide(instant.milliseconds, MILLISECONDS_PER_DAY) * MILLISECONDS_PER_DAY;
  return static_cast<double>(into_day) / (60.0 * MILLISECONDS_PER_SECOND);
}

namespace {

std::string OffsetText(int offset_minutes) {
  if (offset_minutes == 0) return "UTC";
  // The size is split into hours and minutes: -570 gives "UTC-09:30"; zero gives a bare "UTC",
  // which ParseTimeZone reads back.
  const int size = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  return std::string("UTC") + (offset_minutes < 0 ? "-" : "+") + TwoDigits(size / 60) + ":" +
         TwoDigits(size % 60);
}

}  // namespace

std::string FormatTimeZone(const TimeZone& zone) {
  if (zone.named != nullptr) return NamedZoneName(zone.named);
  return OffsetText(zone.offset_minutes);
}

std::string FormatLocalTime(Instant instant, const TimeZone& zone) {
  // Local milliseconds are floored to whole seconds, so dropped milliseconds never round up: -1
  // millisecond in UTC gives 23:59:59 of the day before.
  const std::int64_t local_seconds =
      FloorDivide(instant.milliseconds +
                      std::int64_t{OffsetMinutesAt(zone, instant)} * 60 * MILLISECONDS_PER_SECOND,
                  MILLISECONDS_PER_SECOND);
  // The day and the seconds into it, from 0 to 86399, both by floor division.
  const std::int64_t day = FloorDivide(local_seconds, SECONDS_PER_DAY);
  const int seconds = static_cast<int>(local_seconds - day * SECONDS_PER_DAY);
  const CivilDate date = DateOfDay(day);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day,
                seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string FormatTimestamp(Instant instant, const TimeZone& zone) {
  // Writes the numeric offset in force even for a named zone, so ParseTimestamp reads the text
  // back to the same instant.
  return FormatLocalTime(instant, zone) + " " + OffsetText(OffsetMinutesAt(zone, instant));
}

}  // namespace lumvera
