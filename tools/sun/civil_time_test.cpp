// Civil time: the dates, times, zones and timestamps the readers take and refuse, with
// their exact messages, and the arithmetic of instants against known anchors.
#include "tools/sun/civil_time.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvera {

namespace {

// 2024-01-01 00:00 UTC, a well-known Unix time.
constexpr std::int64_t NEW_YEAR_2024_SECONDS = 1704067200;

// Built from TimeZoneForms, so the expected messages follow whether this build reads named zones.
const std::string UNKNOWN_ZONE_TAIL = ": " + TimeZoneForms();

// An instant from whole seconds since 1970.
Instant Seconds(std::int64_t seconds) { return {seconds * 1000}; }

TEST(CivilTimeTest, ReadsDatesThatExist) {
  struct Case {
    const char* text;
    CivilDate date;
  };
  // Leap days come from the calendar: 2024 by four, 2000 by four hundred.
  const Case cases[] = {
      {"2024-02-29", {2024, 2, 29}},  // a leap year
      {"2000-02-29", {2000, 2, 29}},  // a century divisible by 400
      {"1999-12-31", {1999, 12, 31}},
      {"2024-04-30", {2024, 4, 30}},
  };
  for (const Case& c : cases) {
    CivilDate date;
    std::string error;
    ASSERT_TRUE(ParseDate(c.text, date, error)) << c.text << ": " << error;
    EXPECT_EQ(date, c.date) << c.text;
  }
}

TEST(CivilTimeTest, RefusesDatesThatDoNotExistSayingWhy) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Calendar refusals give their reason with the text unquoted; shape refusals quote it, and
  // "2024-01-01 " fails on shape for its trailing blank alone.
  const Case cases[] = {
      {"2023-02-29", "2023-02-29 is not a date: February 2023 has 28 days"},
      {"1900-02-29", "1900-02-29 is not a date: February 1900 has 28 days"},
      {"2024-02-30", "2024-02-30 is not a date: February 2024 has 29 days"},
      {"2024-04-31", "2024-04-31 is not a date: April 2024 has 30 days"},
      {"2024-13-01", "2024-13-01 is not a date: the month must be from 01 to 12"},
      {"2024-00-10", "2024-00-10 is not a date: the month must be from 01 to 12"},
      {"2024-01-00", "2024-01-00 is not a date: days are counted from 01"},
      {"2024/01/01", "expected a date YYYY-MM-DD, such as 2024-06-21, not \"2024/01/01\""},
      {"2024-1-1", "expected a date YYYY-MM-DD, such as 2024-06-21, not \"2024-1-1\""},
      {"24-01-01", "expected a date YYYY-MM-DD, such as 2024-06-21, not \"24-01-01\""},
      {"2024-01-01 ", "expected a date YYYY-MM-DD, such as 2024-06-21, not \"2024-01-01 \""},
      {"", "expected a date YYYY-MM-DD, such as 2024-06-21, not \"\""},
  };
  for (const Case& c : cases) {
    // A preset value, so that the test can see a refused date leaves the output unchanged.
    CivilDate date{1111, 1, 1};
    std::string error;
    EXPECT_FALSE(ParseDate(c.text, date, error)) << c.text;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(date, (CivilDate{1111, 1, 1})) << "a refused date leaves the output alone";
  }
}

TEST(CivilTimeTest, ReadsTimesOfDayAndRefusesOthers) {
  struct Case {
    const char* text;
    int seconds;  // -1: refused with the message
    const char* message;
  };
  // The prefix of every shape refusal; cases whose message starts with a quote get it prepended
  // below.
  const char* const shape = "expected a time HH:MM or HH:MM:SS, such as 13:45, not ";
  // "9:05" shows a one-digit hour; "1200" has no colon, "123:00" a colon after three digits and "
  // 12:00" a leading blank.
  const Case cases[] = {
      {"13:45", 49500, ""},
      {"9:05", 32700, ""},
      {"00:00:00", 0, ""},
      {"23:59:59", 86399, ""},
      {"24:00", -1, "24:00 is not a time of day: the hour must be from 00 to 23"},
      {"12:60", -1, "12:60 is not a time of day: the minute must be from 00 to 59"},
      {"12:00:60", -1, "12:00:60 is not a time of day: the second must be from 00 to 59"},
      {"1200", -1, "\"1200\""},
      {"12:5", -1, "\"12:5\""},
      {"12:00:0", -1, "\"12:00:0\""},
      {"12:00:00:00", -1, "\"12:00:00:00\""},
      {" 12:00", -1, "\" 12:00\""},
      {"123:00", -1, "\"123:00\""},
  };
  for (const Case& c : cases) {
    // A value no parse can give, to show that a refusal leaves the output alone.
    int seconds = -7;
    std::string error;
    const bool read = ParseTimeOfDay(c.text, seconds, error);
    if (c.seconds >= 0) {
      ASSERT_TRUE(read) << c.text << ": " << error;
      EXPECT_EQ(seconds, c.seconds) << c.text;
    } else {
      EXPECT_FALSE(read) << c.text;
      // Messages that start with a quote are shape refusals and take the shared prefix; the range
      // refusals are given whole.
      const std::string expected = c.message[0] == '"' ? shape + std::string(c.message) : c.message;
      EXPECT_EQ(error, expected);
      EXPECT_EQ(seconds, -7);
    }
  }
}

TEST(CivilTimeTest, ReadsOffsetsFromUtcInEveryAcceptedForm) {
  struct Case {
    const char* text;
    int minutes;
  };
  // "+14:00", "-14" and "-1400" lie exactly on the 14-hour bound; "-0" reads as zero.
  const Case cases[] = {
      {"Z", 0},        {"z", 0},      {"UTC", 0},        {"utc", 0},      {"+02:00", 120},
      {"-0530", -330}, {"+2", 120},   {"UTC+01:00", 60}, {"UTC-3", -180}, {"utc+5:45", 345},
      {"+14:00", 840}, {"-14", -840}, {"-1400", -840},   {"+00", 0},      {"-0", 0},
  };
  for (const Case& c : cases) {
    // Starts from 999 minutes, so a zero result shows the output was overwritten.
    TimeZone zone{999};
    std::string error;
    ASSERT_TRUE(ParseTimeZone(c.text, zone, error)) << c.text << ": " << error;
    EXPECT_EQ(zone.offset_minutes, c.minutes) << c.text;
  }
}

// Zones of the tz database are tested in named_zone_test.cpp; "CEST" is none of them.
TEST(CivilTimeTest, RefusesUnknownZonesAndOffsetsBeyondFourteenHours) {
  struct Case {
    const char* text;
    std::string message;
  };
  // "+123" has no offset shape and "2" no sign, so both are reported as unknown zones rather than
  // out of range; "+02:60" reaches the minutes check.
  const Case cases[] = {
      {"Europe/Atlantis", std::string("unknown time zone \"Europe/Atlantis\"") + UNKNOWN_ZONE_TAIL},
      {"CEST", std::string("unknown time zone \"CEST\"") + UNKNOWN_ZONE_TAIL},
      {"+123", std::string("unknown time zone \"+123\"") + UNKNOWN_ZONE_TAIL},
      {"UTC+", std::string("unknown time zone \"UTC+\"") + UNKNOWN_ZONE_TAIL},
      {"2", std::string("unknown time zone \"2\"") + UNKNOWN_ZONE_TAIL},
      {"", std::string("unknown time zone \"\"") + UNKNOWN_ZONE_TAIL},
      {"+15", "time zone \"+15\" is more than 14 hours from UTC"},
      {"-14:01", "time zone \"-14:01\" is more than 14 hours from UTC"},
      {"UTC+99", "time zone \"UTC+99\" is more than 14 hours from UTC"},
      {"+02:60", "time zone \"+02:60\": the minutes must be from 00 to 59"},
  };
  for (const Case& c : cases) {
    TimeZone zone{999};
    std::string error;
    EXPECT_FALSE(ParseTimeZone(c.text, zone, error)) << c.text;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(zone.offset_minutes, 999);
  }
}

TEST(CivilTimeTest, TimestampsInEveryFormNameTheSameInstant) {
  // Every text names one instant: "19:00 -05:00" adds five hours, lower-case t and z are accepted,
  // and blanks round the zone are trimmed.
  const char* const texts[] = {
      "2024-01-01T00:00Z",       "2024-01-01 00:00:00",      "2024-01-01T01:00+01:00",
      "2023-12-31 19:00 -05:00", "2024-01-01T05:30:00+0530", "2024-01-01 00:00 UTC",
      "2023-12-31T23:00UTC-1",   "2024-01-01t00:00z",        "2024-01-01 00:00  Z  ",
  };
  for (const char* text : texts) {
    Instant instant;
    std::string error;
    ASSERT_TRUE(ParseTimestamp(text, TimeZone{}, instant, error)) << text << ": " << error;
    EXPECT_EQ(instant, Seconds(NEW_YEAR_2024_SECONDS)) << text;
  }
  // Without a zone of its own a timestamp is local time in the caller's zone.
  Instant instant;
  std::string error;
  // 02:00 at +120 minutes is midnight UTC; with a Z of its own the default zone is ignored and the
  // instant falls two hours later.
  ASSERT_TRUE(ParseTimestamp("2024-01-01 02:00", TimeZone{120}, instant, error)) << error;
  EXPECT_EQ(instant, Seconds(NEW_YEAR_2024_SECONDS));
  ASSERT_TRUE(ParseTimestamp("2024-01-01 02:00Z", TimeZone{120}, instant, error)) << error;
  EXPECT_EQ(instant, Seconds(NEW_YEAR_2024_SECONDS + 7200));
}

TEST(CivilTimeTest, RefusedTimestampsSayWhichPartIsWrong) {
  const std::string shape =
      "expected a time YYYY-MM-DDTHH:MM[:SS] or YYYY-MM-DD HH:MM[:SS], such as 2024-06-21 13:45 "
      "or 2024-06-21T13:45+02:00, optionally followed by a time zone, not ";
  struct Case {
    const char* text;
    std::string message;
  };
  // Each case fails at a different stage: the whole shape, then the date's range, the time's
  // range, then the zone.
  const Case cases[] = {
      {"2024-01-01", shape + "\"2024-01-01\""},
      {"2024-01-01_12:00", shape + "\"2024-01-01_12:00\""},
      {"2024-1-01 12:00", shape + "\"2024-1-01 12:00\""},
      {"2024-01-01 1200", shape + "\"2024-01-01 1200\""},
      {"2024-02-30 12:00", "2024-02-30 is not a date: February 2024 has 29 days"},
      {"2024-01-01 25:00", "25:00 is not a time of day: the hour must be from 00 to 23"},
      {"2024-01-01 12:00 CEST", std::string("unknown time zone \"CEST\"") + UNKNOWN_ZONE_TAIL},
      {"2024-01-01T12:00+15", "time zone \"+15\" is more than 14 hours from UTC"},
  };
  for (const Case& c : cases) {
    // Preset so that a refusal is seen to leave the instant unchanged.
    Instant instant{42};
    std::string error;
    EXPECT_FALSE(ParseTimestamp(c.text, TimeZone{}, instant, error)) << c.text;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(instant, Instant{42});
  }
}

TEST(CivilTimeTest, JulianDaysMatchPublishedAnchors) {
  struct Case {
    const char* timestamp;
    double julian_day;
  };
  // In the 1957 case 19:26:24 is 69984 seconds, 0.81 of a day, added to the midnight at 2436115.5.
  const Case cases[] = {
      {"2000-01-01 12:00Z", 2451545.0},      // the J2000 epoch
      {"1992-10-13 00:00Z", 2448908.5},      // Meeus, example 25.a
      {"1957-10-04 19:26:24Z", 2436116.31},  // Meeus, example 7.a: 1957 October 4.81
      {"1970-01-01 00:00Z", 2440587.5},
  };
  for (const Case& c : cases) {
    Instant instant;
    std::string error;
    ASSERT_TRUE(ParseTimestamp(c.timestamp, TimeZone{}, instant, error)) << error;
    EXPECT_NEAR(JulianDay(instant), c.julian_day, 1e-8) << c.timestamp;
  }
}

TEST(CivilTimeTest, DayOfYearCountsLeapDays) {
  struct Case {
    CivilDate date;
    int day;
  };
  // March 1st is day 61 in 2024 and day 60 in 2023, the leap day lying between; June 21st 2024 is
  // 31 + 29 + 31 + 30 + 31 + 21 = 173.
  const Case cases[] = {
      {{2024, 1, 1}, 1},     {{2024, 3, 1}, 61},    {{2023, 3, 1}, 60},
      {{2024, 12, 31}, 366}, {{2023, 12, 31}, 365}, {{2024, 6, 21}, 173},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayOfYear(c.date), c.day) << c.date.year << "-" << c.date.month << "-" << c.date.day;
  }
}

TEST(CivilTimeTest, LocalDatesAndTimesFollowTheZone) {
  const Instant new_year = Seconds(NEW_YEAR_2024_SECONDS);
  EXPECT_EQ(LocalDate(new_year, TimeZone{}), (CivilDate{2024, 1, 1}));
  // One minute west of UTC, the UTC midnight is still 23:59 of the day before.
  EXPECT_EQ(LocalDate(new_year, TimeZone{-1}), (CivilDate{2023, 12, 31}));
  // An hour before 1970 falls in 1969 through the floor division.
  EXPECT_EQ(LocalDate(Seconds(-3600), TimeZone{}), (CivilDate{1969, 12, 31}));
  EXPECT_EQ(LocalToInstant({2024, 1, 1}, 5 * 3600 + 30 * 60, TimeZone{330}), new_year);

  EXPECT_EQ(FormatTimestamp(new_year, TimeZone{}), "2024-01-01 00:00:00 UTC");
  EXPECT_EQ(FormatTimestamp(new_year, TimeZone{330}), "2024-01-01 05:30:00 UTC+05:30");
  EXPECT_EQ(FormatTimestamp(new_year, TimeZone{-180}), "2023-12-31 21:00:00 UTC-03:00");
  // One millisecond before 1970, floored to whole seconds, gives the last second of 1969.
  EXPECT_EQ(FormatLocalTime(Instant{-1}, TimeZone{}), "1969-12-31 23:59:59");
  EXPECT_EQ(FormatTimeZone(TimeZone{-840}), "UTC-14:00");

  // What is written can be read back.
  const Instant odd = Seconds(NEW_YEAR_2024_SECONDS + 12345678);
  // Offsets of zero, a half-hour west and the 14-hour bound; read back with a UTC default, each
  // text must give the same instant, since the formatter writes its offset.
  for (int offset : {0, 60, -570, 840}) {
    Instant back;
    std::string error;
    ASSERT_TRUE(ParseTimestamp(FormatTimestamp(odd, TimeZone{offset}), TimeZone{}, back, error))
        << error;
    EXPECT_EQ(back, odd) << offset;
  }
}

TEST(CivilTimeTest, MinutesOfTheUtcDayCountFromTheMidnightBefore) {
  // Ninety seconds after the UTC midnight is 1.5 minutes.
  EXPECT_DOUBLE_EQ(UtcMinutesOfDay(Seconds(NEW_YEAR_2024_SECONDS + 90)), 1.5);
  // Half an hour before the 1970 midnight is 1410 minutes into the UTC day before.
  EXPECT_DOUBLE_EQ(UtcMinutesOfDay(Seconds(-1800)), 1410.0);
}

}  // namespace

}  // namespace lumvera
