// The site options on lumvera-run's command line: what they read, their defaults, and the
// message of every combination or value refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lumvera_run/options.h"
#include "tools/site/site_options.h"

namespace lumvera {

namespace {

// Puts the program name in front as argv[0] and appends the two file names, so each case lists
// only its site options. The vector is taken by value, so these inserts never touch the caller's
// list, and data() supplies the argv array that ParseRunOptions reads.
bool Parse(std::vector<const char*> arguments, RunOptions& options, std::string& error) {
  arguments.insert(arguments.begin(), "lumvera-run");
  arguments.push_back("spec.txt");
  arguments.push_back("scene.obj");
  return ParseRunOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

// Every site option at once, in both forms: the value as the next word ("--interval", "15") or
// after '=' ("--day=2024-06-21", "--sky-rows=73").
TEST(SiteOptionsTest, ReadsEveryOption) {
  RunOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--site",
                     "51.97,5.66",
                     "--day=2024-06-21",
                     "--interval",
                     "15",
                     "--tz",
                     "+02:00",
                     "--sky",
                     "cie:12",
                     "--sky-columns",
                     "37",
                     "--sky-rows=73",
                     "--north",
                     "-x",
                     "--units",
                     "W",
                     "--par-share",
                     "0.5",
                     "--par-photons",
                     "4.6",
                     "--length-unit",
                     "cm",
                     "--moments",
                     "m.csv",
                     "--clearness",
                     "0.6"},
                    o, error))
      << error;
  // A reference into o.site; every check below reads the parsed SiteOptions and no other field of
  // RunOptions.
  const SiteOptions& site = o.site;
  EXPECT_TRUE(site.given);
  // Exact comparison of doubles: each value is expected to parse to the same double as the literal
  // written here.
  EXPECT_EQ(site.site.latitude, 51.97);
  EXPECT_EQ(site.site.longitude, 5.66);
  // --day picks the DAY span; the date then sits in site.day and the step between moments in
  // interval_minutes.
  EXPECT_EQ(site.span, SiteSpan::DAY);
  EXPECT_EQ(site.day, (CivilDate{2024, 6, 21}));
  EXPECT_EQ(site.interval_minutes, 15);
  // "+02:00" becomes an offset in minutes: 2 × 60 = 120.
  EXPECT_EQ(site.zone.offset_minutes, 120);
  EXPECT_EQ(SkyModelName(site.sky), "cie:12");
  EXPECT_EQ(site.sky_columns, 37);
  EXPECT_EQ(site.sky_rows, 73);
  EXPECT_EQ(site.moments_path, "m.csv");
  EXPECT_EQ(site.north, NorthAxis::MINUS_X);
  // The word "W" selects SOLAR_WATTS; the refusals test lists the accepted words W, PAR-W and
  // PAR-umol.
  EXPECT_EQ(site.unit, LightUnit::SOLAR_WATTS);
  EXPECT_EQ(site.par.par_share, 0.5);
  EXPECT_EQ(site.par.micromoles_per_joule, 4.6);
  // "cm" becomes metres per OBJ unit: 1 cm = 0.01 m.
  EXPECT_EQ(site.metres_per_unit, 0.01);
  EXPECT_EQ(site.clear_sky.kind, ClearSkyKind::CONSTANT) << "a clearness asks for the constant sky";
  EXPECT_EQ(site.clear_sky.clearness, 0.6);
}

// --time comes before --site and --tz, yet it is still read in the zone given after it, so the
// parser must keep the time text until every option has been seen.
TEST(SiteOptionsTest, DefaultsAndTheTimeReadInTheZoneGivenAfterIt) {
  RunOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--time", "2024-06-21 14:00", "--site", "52,5.7", "--tz", "+02:00"}, o, error))
      << error;
  const SiteOptions& site = o.site;
  EXPECT_EQ(site.span, SiteSpan::TIME);
  // 14:00 at +02:00 is 12:00 in the default-constructed zone: 14 − 2 = 12 hours, 12 × 3600 = 43200
  // seconds into 2024-06-21.
  EXPECT_EQ(site.time, LocalToInstant({2024, 6, 21}, 12 * 3600, {}));
  // From here on, the values the parser leaves when only --site, --time and --tz are given: the
  // sky, its grid, north, the unit, the PAR factors, the length unit and the clear sky.
  EXPECT_EQ(SkyModelName(site.sky), "overcast");
  EXPECT_EQ(site.sky_columns, 19);
  EXPECT_EQ(site.sky_rows, 37);
  EXPECT_EQ(site.north, NorthAxis::PLUS_Z);
  EXPECT_EQ(site.unit, LightUnit::PAR_MICROMOLES);
  EXPECT_EQ(site.par.par_share, 0.48);
  EXPECT_EQ(site.par.micromoles_per_joule, 4.57);
  EXPECT_EQ(site.metres_per_unit, 1);
  EXPECT_EQ(site.clear_sky.kind, ClearSkyKind::INEICHEN_PEREZ);
  EXPECT_EQ(site.clear_sky.linke_turbidity, 3);
  EXPECT_EQ(site.clear_sky.clearness, 0.75);
  EXPECT_EQ(site.interval_minutes, 30);

  // --weather picks the WEATHER span. The length unit here is a bare number, the metres of one OBJ
  // unit, rather than m, cm or mm.
  RunOptions weather;
  ASSERT_TRUE(Parse({"--site", "52,5.7", "--weather", "june.csv", "--length-unit", "0.3048"},
                    weather, error))
      << error;
  EXPECT_EQ(weather.site.span, SiteSpan::WEATHER);
  EXPECT_EQ(weather.site.weather_path, "june.csv");
  EXPECT_EQ(weather.site.metres_per_unit, 0.3048);
  // A length with no unit name is printed as the number followed by " m", while 0.001 prints as
  // its name "mm".
  EXPECT_EQ(LengthUnitText(weather.site.metres_per_unit), "0.3048 m");
  EXPECT_EQ(LengthUnitText(0.001), "mm");

  // Without a site, --north turns the picture's north arrow and nothing else.
  RunOptions plain;
  // --north alone is accepted: site.given stays false and the span NONE, yet the axis is still
  // stored.
  ASSERT_TRUE(Parse({"--north", "+x"}, plain, error)) << error;
  EXPECT_FALSE(plain.site.given);
  EXPECT_EQ(plain.site.north, NorthAxis::PLUS_X);
  EXPECT_EQ(plain.site.span, SiteSpan::NONE);
}

// Each case must fail with exactly this message; the parser reports the first problem it meets. In
// the second case --north is accepted without a site, so the refusal comes from --units.
TEST(SiteOptionsTest, RefusesWhatCannotBeUsed) {
  struct Case {
    std::vector<const char*> arguments;
    std::string error;
  };
  // The cases cover options that need --site, spans that exclude each other, options that belong
  // to one span or sky, out-of-range numbers, unknown words and empty "--opt=" file names. The
  // --tz message is built from TimeZoneForms(), so the case follows that function's text.
  const Case cases[] = {
      {{"--day", "2024-06-21"}, "--day needs --site LAT,LON"},
      {{"--north", "-z", "--units", "W"}, "--units needs --site LAT,LON"},
      {{"--site", "52,5"},
       "--site needs the moments to light: --time T, --day DATE or --weather FILE"},
      {{"--site", "52,5", "--day", "2024-06-21", "--time", "2024-06-21 12:00"},
       "--day and --time cannot be used together: give one of --time, --day and --weather"},
      {{"--site", "52,5", "--time", "2024-06-21 12:00", "--interval", "10"},
       "--interval needs --day DATE"},
      {{"--site", "52,5", "--day", "2024-06-21", "--timestamps", "end"},
       "--timestamps needs --weather FILE"},
      {{"--site", "52,5", "--weather", "w.csv", "--timestamps", "start"},
       "--timestamps needs instant (a reading at that moment), end (the mean of the interval "
       "the time ends) or centre (the mean of the interval around it), not 'start'"},
      {{"--site", "52,5", "--weather", "w.csv", "--clearness", "0.5"},
       "--clearness cannot be used with --weather: the weather file gives the light"},
      {{"--site", "52,5", "--weather", "w.csv", "--linke", "4"},
       "--linke cannot be used with --weather: the weather file gives the light"},
      {{"--site", "52,5", "--day", "2024-06-21", "--clear-sky", "ineichen", "--clearness", "0.5"},
       "--clearness needs --clear-sky constant: the Ineichen-Perez sky takes --linke"},
      {{"--site", "52,5", "--day", "2024-06-21", "--clear-sky", "constant", "--linke", "4"},
       "--linke needs the Ineichen-Perez sky (--clear-sky ineichen, the default), not "
       "--clear-sky constant, which takes --clearness"},
      {{"--site", "52,5", "--day", "2024-06-21", "--clear-sky", "cloudy"},
       "--clear-sky needs ineichen (the model of Ineichen and Perez) or constant (a constant "
       "clearness), not 'cloudy'"},
      {{"--site", "52,5", "--day", "2024-06-21", "--linke", "0.5"},
       "--linke needs a Linke turbidity from 1 to 10, not '0.5'"},
      {{"--site", "91,5", "--time", "2024-06-21 12:00"},
       "--site: the latitude must be from -90 to 90 degrees, not 91"},
      {{"--site", "52,5", "--time", "2024-06-21 12:00", "--tz", "CEST"},
       "--tz: unknown time zone \"CEST\": " + TimeZoneForms()},
      {{"--site", "52,5", "--day", "2023-02-29"},
       "--day: 2023-02-29 is not a date: February 2023 has 28 days"},
      {{"--site", "52,5", "--time", "noon"},
       "--time: expected a time YYYY-MM-DDTHH:MM[:SS] or YYYY-MM-DD HH:MM[:SS], such as "
       "2024-06-21 13:45 or 2024-06-21T13:45+02:00, optionally followed by a time zone, not "
       "\"noon\""},
      {{"--site", "52,5", "--day", "2024-06-21", "--interval", "0"},
       "--interval: the interval must be a whole number of minutes from 1 to 1440, not \"0\""},
      {{"--site", "52,5", "--weather="}, "option --weather needs a file name"},
      {{"--site", "52,5", "--time", "2024-06-21 12:00", "--clearness", "1.2"},
       "--clearness needs a number above 0 and at most 1, not '1.2'"},
      {{"--site", "52,5", "--time", "2024-06-21 12:00", "--sky", "clear"},
       "--sky: unknown sky model 'clear': the models are uniform, overcast and cie:1 to cie:15 "
       "(the CIE standard general skies)"},
      {{"--site", "52,5", "--time", "2024-06-21 12:00", "--sky-columns", "1"},
       "--sky-columns needs a whole number from 2 to 1000, not '1'"},
      {{"--site", "52,5", "--time", "2024-06-21 12:00", "--sky-rows", "1001"},
       "--sky-rows needs a whole number from 2 to 1000, not '1001'"},
      {{"--north", "up"},
       "--north: unknown north axis 'up': north is one of the scene's axes +z, -z, +x, -x"},
      {{"--site", "52,5", "--time", "2024-06-21 12:00", "--units", "umol"},
       "--units needs W, PAR-W or PAR-umol, not 'umol'"},
      {{"--site", "52,5", "--time", "2024-06-21 12:00", "--par-share", "0"},
       "--par-share needs a number above 0 and at most 1, not '0'"},
      {{"--site", "52,5", "--time", "2024-06-21 12:00", "--par-photons", "-4.57"},
       "--par-photons needs the micromoles of one joule of PAR (a number above 0), not '-4.57'"},
      {{"--site", "52,5", "--time", "2024-06-21 12:00", "--length-unit", "inch"},
       "--length-unit needs m, cm, mm or the metres of one OBJ unit (a number above 0), not "
       "'inch'"},
      {{"--site", "52,5", "--time", "2024-06-21 12:00", "--moments="},
       "option --moments needs a file name"},
      {{"--moments", "m.csv"}, "--moments needs --site LAT,LON"},
  };
  // A fresh RunOptions and a fresh error string for each case, so nothing parsed by one case
  // carries into the next.
  for (const Case& c : cases) {
    RunOptions o;
    std::string error;
    // On failure, the expected message is printed to tell the cases apart.
    EXPECT_FALSE(Parse(c.arguments, o, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace

}  // namespace lumvera
