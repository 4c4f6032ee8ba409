// Named zones from the system's tz database: local times on either side of daylight saving
// time, the days on which the clocks change, and the text of times in such a zone.
#include "tools/sun/named_zone.h"

#include <gtest/gtest.h>

#include "tools/sun/civil_time.h"
#include "tools/sun/day_moments.h"

namespace lumvera {

namespace {

Instant Utc(const char* timestamp) {
  Instant instant;
  std::string error;
  EXPECT_TRUE(ParseTimestamp(timestamp, TimeZone{}, instant, error)) << error;
  return instant;
}

class NamedZoneTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!NamedZonesAvailable()) GTEST_SKIP() << "this build reads no named zones";
    std::string error;
    ASSERT_TRUE(ParseTimeZone("Europe/Amsterdam", amsterdam_, error)) << error;
  }
  TimeZone amsterdam_;
};

TEST_F(NamedZoneTest, LocalTimesFollowDaylightSavingTime) {
  struct Case {
    const char* local;
    const char* utc;
    const char* written;
  };
  const Case cases[] = {
      {"2024-06-21 13:00", "2024-06-21 11:00Z", "2024-06-21 13:00:00 UTC+02:00"},
      {"2024-12-21 13:00", "2024-12-21 12:00Z", "2024-12-21 13:00:00 UTC+01:00"},
      // The clocks went back at 03:00: 02:30 came twice, and the earlier is taken.
      {"2024-10-27 02:30", "2024-10-27 00:30Z", "2024-10-27 02:30:00 UTC+02:00"},
      // A time with its own offset keeps it.
      {"2024-06-21 13:00+01:00", "2024-06-21 12:00Z", "2024-06-21 14:00:00 UTC+02:00"},
  };
  for (const Case& c : cases) {
    Instant instant;
    std::string error;
    ASSERT_TRUE(ParseTimestamp(c.local, amsterdam_, instant, error)) << error;
    EXPECT_EQ(instant, Utc(c.utc)) << c.local;
    EXPECT_EQ(FormatTimestamp(instant, amsterdam_), c.written) << c.local;
    Instant again;
    ASSERT_TRUE(ParseTimestamp(c.written, amsterdam_, again, error)) << error;
    EXPECT_EQ(again, instant) << "a written time reads back";
  }
  EXPECT_EQ(FormatTimeZone(amsterdam_), "Europe/Amsterdam");
  EXPECT_EQ(LocalDate(Utc("2024-06-21 22:30Z"), amsterdam_), (CivilDate{2024, 6, 22}));
}

TEST_F(NamedZoneTest, ADayOnWhichTheClocksChangeHasItsOwnLength) {
  struct Case {
    CivilDate date;
    double hours;
    std::size_t moments;
  };
  const Case cases[] = {{{2024, 3, 31}, 23, 24}, {{2024, 10, 27}, 25, 26}, {{2024, 6, 21}, 24, 25}};
  for (const Case& c : cases) {
    const std::vector<Moment> moments = DayMoments(c.date, amsterdam_, 60);
    double seconds = 0;
    for (const Moment& moment : moments) seconds += moment.weight_seconds;
    EXPECT_EQ(seconds, c.hours * 3600) << c.date.month;
    EXPECT_EQ(moments.size(), c.moments) << c.date.month;
    EXPECT_EQ(moments.front().instant, LocalToInstant(c.date, 0, amsterdam_));
  }
}

// The message names the forms this build reads: a build without the tz
// database says that it reads offsets only.
TEST(NamedZoneNamesTest, AnUnknownNameIsRefusedWithTheFormsOfAZone) {
  TimeZone zone;
  std::string error;
  EXPECT_FALSE(ParseTimeZone("Mars/Olympus_Mons", zone, error));
  const std::string forms =
      "unknown time zone \"Mars/Olympus_Mons\": expected an offset from UTC such as Z, UTC, "
      "+02:00, -0530, +2, UTC+01:00 or UTC-3";
  const std::string expected =
      forms + (NamedZonesAvailable() ? ", or a zone of the tz database such as Europe/Amsterdam"
                                     : " (this build reads no named zones: it has no tz database)");
  EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
}

}  // namespace

}  // namespace lumvera
