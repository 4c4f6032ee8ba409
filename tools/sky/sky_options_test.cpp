// lumvera-sky's command line: what it reads, and the message of every line it refuses.
#include "tools/sky/sky_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/sun/solar_position.h"

namespace lumvera {

namespace {

// ParseSkyOptions skips argv[0], so a program name is put in front of the words.
bool Parse(const std::vector<const char*>& words, SkyOptions& options, std::string& error) {
  std::vector<const char*> argv = {"lumvera-sky"};
  argv.insert(argv.end(), words.begin(), words.end());
  return ParseSkyOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// Separate values and "=" forms are mixed. A negative azimuth comes back unchanged.
TEST(SkyOptionsTest, ReadsEveryOption) {
  SkyOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"--model", "cie:12", "--sun", "30.5,-45", "--north=-x", "--columns", "10",
                     "--rows=19", "-o", "sky.txt"},
                    options, error))
      << error;
  const SkyRequest& request = options.request;
  EXPECT_EQ(SkyModelName(request.model), "cie:12");
  EXPECT_TRUE(request.sun_given);
  EXPECT_EQ(request.sun_elevation, 30.5);
  EXPECT_EQ(request.sun_azimuth, -45);
  EXPECT_EQ(request.north, NorthAxis::MINUS_X);
  EXPECT_EQ(request.columns, 10);
  EXPECT_EQ(request.rows, 19);
  EXPECT_EQ(options.output_path, "sky.txt");
  EXPECT_FALSE(options.help);
}

// This uses the --output alias and the "=" form. 19 and 37 are DEFAULT_SKY_COLUMNS and
// DEFAULT_SKY_ROWS.
TEST(SkyOptionsTest, DefaultsAndHelp) {
  SkyOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"--output", "out/sky.txt", "--model=overcast"}, options, error)) << error;
  EXPECT_FALSE(options.request.sun_given);
  EXPECT_EQ(options.request.north, NorthAxis::PLUS_Z);
  EXPECT_EQ(options.request.columns, 19);
  EXPECT_EQ(options.request.rows, 37);
  EXPECT_EQ(options.output_path, "out/sky.txt");

  // --help wins over whatever else is missing.
  SkyOptions help;
  ASSERT_TRUE(Parse({"--model", "cie:12", "--help"}, help, error));
  EXPECT_TRUE(help.help);
  SkyOptions short_help;
  // -h alone passes even with no model and no output file.
  ASSERT_TRUE(Parse({"-h"}, short_help, error));
  EXPECT_TRUE(short_help.help);
}

// Each case must fail with exactly its message, including those built by ReadSkyModel,
// ReadNorthAxis, TakeWholeNumber and the unknown-option lookup.
TEST(SkyOptionsTest, RefusedCommandLinesSayWhy) {
  struct Case {
    std::vector<const char*> words;
    const char* error;
  };
  const Case cases[] = {
      {{"-o", "sky.txt"},
       "a sky model is needed: --model MODEL (uniform, overcast, cie:1 to cie:15)"},
      {{"--model", "overcast"}, "the file to write is needed: -o FILE"},
      {{"--model", "cie:12", "-o", "sky.txt"},
       "cie:12 brightens towards the sun: give the sun's place with --sun ELEVATION,AZIMUTH or "
       "--site LAT,LON --time T"},
      {{"--model", "cie:16", "-o", "sky.txt"},
       "unknown sky model 'cie:16': the models are uniform, overcast and cie:1 to cie:15 (the CIE "
       "standard general skies)"},
      {{"--model", "uniform", "--north", "+y", "-o", "sky.txt"},
       "unknown north axis '+y': north is one of the scene's axes +z, -z, +x, -x"},
      {{"--model", "cie:12", "--sun", "95,10", "-o", "sky.txt"},
       "--sun needs ELEVATION,AZIMUTH in degrees (elevation from 0 to 90), not '95,10'"},
      {{"--model", "cie:12", "--sun", "-1,10", "-o", "sky.txt"},
       "--sun needs ELEVATION,AZIMUTH in degrees (elevation from 0 to 90), not '-1,10'"},
      {{"--model", "cie:12", "--sun", "30", "-o", "sky.txt"},
       "--sun needs ELEVATION,AZIMUTH in degrees (elevation from 0 to 90), not '30'"},
      {{"--model", "uniform", "--columns", "1", "-o", "sky.txt"},
       "--columns needs a whole number from 2 to 1000, not '1'"},
      {{"--model", "uniform", "--rows", "1001", "-o", "sky.txt"},
       "--rows needs a whole number from 2 to 1000, not '1001'"},
      {{"--model", "uniform", "--rows", "ten", "-o", "sky.txt"},
       "--rows needs a whole number from 2 to 1000, not 'ten'"},
      {{"--model", "uniform", "-o", ""}, "option -o needs a file name"},
      {{"--model", "uniform", "--output"}, "option --output needs a value"},
      {{"--model", "uniform", "sky.txt"},
       "unexpected argument 'sky.txt': the file to write goes after -o"},
      {{"--model", "uniform", "--colums", "9"}, "unknown option --colums; did you mean --columns?"},
      {{"--help=yes"}, "option --help takes no value"},
  };
  for (const Case& c : cases) {
    SkyOptions options;
    std::string error;
    // On failure the expected message is printed next to the assertion.
    EXPECT_FALSE(Parse(c.words, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(SkyOptionsTest, SkiesTheSameInEveryAzimuthNeedNoSun) {
  // These are the models the usage text lists as not needing the sun's place; each passes without
  // --sun or --site.
  for (const char* model : {"uniform", "overcast", "cie:1", "cie:3", "cie:5"}) {
    SkyOptions options;
    std::string error;
    EXPECT_TRUE(Parse({"--model", model, "-o", "sky.txt"}, options, error)) << model << error;
  }
}

// The sun's place from a site and a moment: the sun library's position, the time read in
// the zone of --tz unless it names its own.
TEST(SkyOptionsTest, SiteAndTimePlaceTheSun) {
  SkyOptions options;
  std::string error;
  // --tz comes before --time here, which works only because the moment texts are read after every
  // option.
  ASSERT_TRUE(Parse({"--model", "cie:12", "--site", "51.97,5.66", "--tz=+02:00", "--time",
                     "2024-06-21 15:30", "-o", "sky.txt"},
                    options, error))
      << error;
  // This is the same local moment, 15:30 on 2024-06-21 in the zone given by --tz, built directly.
  // The parsed instant must match it.
  const Instant time = LocalToInstant({2024, 6, 21}, (15 * 60 + 30) * 60, {120});
  const SolarPosition sun = ComputeSolarPosition(time, 51.97, 5.66);
  EXPECT_TRUE(options.moment_given);
  EXPECT_EQ(options.time, time);
  EXPECT_TRUE(options.request.sun_given);
  // Exact equality holds because the parse calls ComputeSolarPosition with the same instant and
  // site.
  EXPECT_EQ(options.request.sun_elevation, sun.elevation);
  EXPECT_EQ(options.request.sun_azimuth, sun.azimuth);
  EXPECT_GT(sun.azimuth, 180) << "the afternoon sun stands west of south";
  char expected[160];
  // The expected text uses the same %.2f formatting as SunMomentText, with the zone shown as
  // "UTC+02:00".
  std::snprintf(expected, sizeof expected,
                "the sun at 51.97,5.66 on 2024-06-21 15:30:00 UTC+02:00: %.2f degrees high at "
                "compass azimuth %.2f",
                sun.elevation, sun.azimuth);
  EXPECT_EQ(SunMomentText(options), expected);

  // A sky the same in every azimuth takes no sun, by day or by night.
  SkyOptions overcast;
  // The time names its own zone with Z, so no --tz is needed. At 23:00 the sun is below the
  // horizon, yet overcast is accepted.
  ASSERT_TRUE(Parse({"--model", "overcast", "--site", "51.97,5.66", "--time", "2024-06-21T23:00Z",
                     "-o", "sky.txt"},
                    overcast, error))
      << error;
  EXPECT_TRUE(overcast.moment_given);
  EXPECT_FALSE(overcast.request.sun_given);
}

TEST(SkyOptionsTest, SiteAndTimeRefusalsSayWhy) {
  // With the default zone the moment prints as UTC. The expected message takes the elevation from
  // ComputeSolarPosition, so it does not depend on a fixed number.
  const Instant night = LocalToInstant({2024, 6, 21}, 23 * 3600, {});
  char below[200];
  std::snprintf(below, sizeof below,
                "the sun is %.2f degrees below the horizon at 51.97,5.66 on 2024-06-21 23:00:00 "
                "UTC; cie:7 brightens towards the sun and needs it above the horizon",
                -ComputeSolarPosition(night, 51.97, 5.66).elevation);
  struct Case {
    std::vector<const char*> words;
    std::string error;
  };
  // The third case gives --sun and --tz but no --time, and gets the --tz message rather than the
  // --sun conflict, because missing texts are checked first. The range and date refusals come from
  // the site, time and zone readers, with the option name in front.
  const Case cases[] = {
      {{"--model", "cie:12", "--site", "52,5", "-o", "s"},
       "--site needs --time T, the moment the sun is placed at"},
      {{"--model", "cie:12", "--time", "2024-06-21 12:00", "-o", "s"},
       "--time needs --site LAT,LON, the place the sun is seen from"},
      {{"--model", "cie:12", "--sun", "30,180", "--tz", "+1", "-o", "s"}, "--tz needs --time T"},
      {{"--model", "cie:12", "--sun", "30,180", "--site", "52,5", "--time", "2024-06-21 12:00",
        "-o", "s"},
       "--sun and --site cannot be used together: the sun's place comes from one of them"},
      {{"--model", "cie:12", "--site", "52,185", "--time", "2024-06-21 12:00", "-o", "s"},
       "--site: the longitude must be from -180 to 180 degrees (east positive), not 185"},
      {{"--model", "cie:12", "--site", "52,5", "--time", "2024-06-31 12:00", "-o", "s"},
       "--time: 2024-06-31 is not a date: June 2024 has 30 days"},
      {{"--model", "cie:12", "--site", "52,5", "--time", "2024-06-21 12:00", "--tz", "+15", "-o",
        "s"},
       "--tz: time zone \"+15\" is more than 14 hours from UTC"},
      {{"--model", "cie:7", "--site", "51.97,5.66", "--time", "2024-06-21 23:00", "-o", "s"},
       below},
  };
  for (const Case& c : cases) {
    SkyOptions options;
    std::string error;
    EXPECT_FALSE(Parse(c.words, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace

}  // namespace lumvera
