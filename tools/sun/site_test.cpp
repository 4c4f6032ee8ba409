// Reading a site: the forms accepted and the messages for the others.
#include "tools/sun/site.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvera {

namespace {

// Each text must parse to exactly the listed degrees. The cases cover blanks, the inclusive bounds
// ±90 and ±180, a leading plus, an exponent and a missing leading zero ("+1e1,.5" gives 10 and
// 0.5).
TEST(SiteTest, ReadsLatitudeAndLongitude) {
  struct Case {
    const char* text;
    double latitude, longitude;
  };
  const Case cases[] = {
      {"52.0,5.7", 52.0, 5.7},   {"-33.9, 18.4", -33.9, 18.4}, {" 90 , -180 ", 90.0, -180.0},
      {"-90,180", -90.0, 180.0}, {"+1e1,.5", 10.0, 0.5},
  };
  for (const Case& c : cases) {
    Site site;
    std::string error;
    ASSERT_TRUE(ParseSite(c.text, site, error)) << c.text << ": " << error;
    EXPECT_EQ(site.latitude, c.latitude) << c.text;
    EXPECT_EQ(site.longitude, c.longitude) << c.text;
  }
}

// An out-of-range value gets its own message, with the number as %g writes it ("-90.5"). Any other
// shape gets the shape message with the text quoted: a semicolon, one number, letters, a third
// field, nan, hex or empty text.
TEST(SiteTest, RefusesOtherTextsSayingWhatWasExpected) {
  const std::string shape =
      "expected a site LATITUDE,LONGITUDE in degrees, north and east positive, such as 52.0,5.7, "
      "not ";
  struct Case {
    const char* text;
    std::string message;
  };
  const Case cases[] = {
      {"91,0", "the latitude must be from -90 to 90 degrees, not 91"},
      {"-90.5,0", "the latitude must be from -90 to 90 degrees, not -90.5"},
      {"0,181", "the longitude must be from -180 to 180 degrees (east positive), not 181"},
      {"0,-200", "the longitude must be from -180 to 180 degrees (east positive), not -200"},
      {"52.0;5.7", shape + "\"52.0;5.7\""},
      {"52.0", shape + "\"52.0\""},
      {"52N,5E", shape + "\"52N,5E\""},
      {"52,5,7", shape + "\"52,5,7\""},
      {"nan,0", shape + "\"nan,0\""},
      {"0x10,0", shape + "\"0x10,0\""},
      {"", shape + "\"\""},
  };
  for (const Case& c : cases) {
    // The site starts at 1,2, so the latitude check shows that a refused text leaves it unchanged.
    Site site{1, 2};
    std::string error;
    EXPECT_FALSE(ParseSite(c.text, site, error)) << c.text;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(site.latitude, 1);
  }
}

}  // namespace

}  // namespace lumvera
