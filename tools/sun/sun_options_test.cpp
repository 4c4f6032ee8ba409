// The shared place and time options: values read as the sun library reads them, and every
// refusal led by the option that was given.
#include "tools/sun/sun_options.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvera {

namespace {

TEST(SunOptionsTest, ReadsTheValuesAsTheLibraryDoes) {
  std::string error;
  Site site;
  ASSERT_TRUE(ReadSiteOption("51.97,5.66", site, error)) << error;
  EXPECT_EQ(site.latitude, 51.97);
  EXPECT_EQ(site.longitude, 5.66);
  EXPECT_EQ(SiteText(site), "51.97,5.66");

  TimeZone zone;
  ASSERT_TRUE(ReadZoneOption("+02:00", zone, error)) << error;
  EXPECT_EQ(zone.offset_minutes, 120);

  // A time without a zone is local time in the zone given; its own zone wins.
  Instant local, own;
  ASSERT_TRUE(ReadTimeOption("2024-06-21 14:00", zone, local, error)) << error;
  ASSERT_TRUE(ReadTimeOption("2024-06-21T12:00Z", zone, own, error)) << error;
  EXPECT_EQ(local, own);
  EXPECT_EQ(FormatTimestamp(local, zone), "2024-06-21 14:00:00 UTC+02:00");

  CivilDate day;
  ASSERT_TRUE(ReadDayOption("2024-02-29", day, error)) << error;
  EXPECT_EQ(day, (CivilDate{2024, 2, 29}));
}

TEST(SunOptionsTest, MessagesNameTheOption) {
  struct Case {
    const char* option;
    const char* text;
    std::string message;
  };
  const Case cases[] = {
      {"--site", "95,5", "--site: the latitude must be from -90 to 90 degrees, not 95"},
      {"--tz", "CEST", "--tz: unknown time zone \"CEST\": " + TimeZoneForms()},
      {"--time", "2024-06-21 25:00",
       "--time: 25:00 is not a time of day: the hour must be from 00 to 23"},
      {"--day", "2023-02-29", "--day: 2023-02-29 is not a date: February 2023 has 28 days"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::string option = c.option;
    Site site;
    TimeZone zone;
    Instant instant;
    CivilDate date;
    bool read = true;
    if (option == "--site") read = ReadSiteOption(c.text, site, error);
    if (option == "--tz") read = ReadZoneOption(c.text, zone, error);
    if (option == "--time") read = ReadTimeOption(c.text, zone, instant, error);
    if (option == "--day") read = ReadDayOption(c.text, date, error);
    EXPECT_FALSE(read) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

}  // namespace

}  // namespace lumvera
