// lumvera-run at a place and a time through the real programs: an unshaded horizontal black
// leaf absorbs the global light of every moment and of a whole day, within the Monte Carlo
// error of its rays, under every kind of sky; nights start no field; and every refusal says
// why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/angles.h"
#include "tests/e2e/scratch_directory.h"
#include "tools/sky/sky_file.h"
#include "tools/sun/clear_sky.h"
#include "tools/sun/day_moments.h"
#include "tools/sun/irradiance_split.h"
#include "tools/sun/solar_position.h"

namespace lumvera {

namespace {

namespace fs = std::filesystem;

constexpr double LATITUDE = 51.97;  // Wageningen
constexpr double LONGITUDE = 5.66;
constexpr TimeZone SUMMER_TIME{120};
constexpr CivilDate MIDSUMMER{2024, 6, 21};
constexpr double DENSITY = 20000;

// A black square leaf of 1 m², horizontal at the origin, and no light of its own.
const char* const BLACK_SPECIFICATION =
    "seed: 5\n"
    "ray density: 20000\n"
    "leaf material (top): 0 0 0 0 1\n"
    "leaf material (bottom): 0 0 0 0 1\n";
const char* const LEAF =
    "o leaf\nv -0.5 0 -0.5\nv -0.5 0 0.5\nv 0.5 0 0.5\nv 0.5 0 -0.5\nf 1 2 3 4\n";

// The standard error of a field's answer for the leaf. Lumvera shoots trunc(pi R^2 density)
// rays through a disc of radius R around the scene, R = sqrt(2)/2 for the unit square; each
// hits the leaf with the chance of the leaf's shadow on the disc, its mean cosine of the
// zenith over pi R^2, and brings 1 / density.
double AnswerSigma(double mean_cosine) {
  const double disc = PI / 2;
  const double rays = std::floor(disc * DENSITY);
  const double p = mean_cosine / disc;
  return std::sqrt(rays * p * (1 - p)) / DENSITY;
}

// What the leaf should absorb (W, or J over a span) and the variance of what it does.
struct Expected {
  double light = 0;
  double variance = 0;
  double sigma() const { return std::sqrt(variance); }
};

SkyModel Model(const std::string& name) {
  SkyModel model;
  std::string error;
  EXPECT_TRUE(ReadSkyModel(name, model, error)) << error;
  return model;
}

// The mean cosine of the zenith of the sky table lumvera-run writes for the moment.
double SkyMeanCosine(const SkyModel& model, const SolarPosition& sun) {
  SkyRequest request;
  request.model = model;
  if (SkyDependsOnSun(model)) {
    request.sun_given = true;
    request.sun_elevation = std::max(sun.elevation, 0.0);
    request.sun_azimuth = sun.azimuth;
  }
  return MakeSkyFile(request).table_mean_cosine;
}

// The light of a clear day (the Ineichen-Perez sky at Linke turbidity 3, lumvera-run's
// default) at instant, from the sun library.
IrradianceSplit ClearLight(Instant instant, SolarPosition& sun) {
  sun = ComputeSolarPosition(instant, LATITUDE, LONGITUDE);
  return ClearSkyLight(sun, ClearSky{});
}

// The moments' light on the leaf: the sun's beam in a field of its own per moment, the sky
// in one per moment, or in one field for all when it does not follow the sun; the fields'
// errors are independent.
Expected ExpectedLight(const std::vector<Moment>& moments, const SkyModel& model) {
  Expected expected;
  double every_sky = 0;  // the diffuse light of a sky lit once, over its mean cosine
  double every_cosine = 0;
  for (const Moment& moment : moments) {
    SolarPosition sun;
    const IrradianceSplit light = ClearLight(moment.instant, sun);
    const double w = moment.weight_seconds;
    expected.light += w * light.global;
    if (light.direct_normal > 0) {
      const double cosine = light.direct_horizontal / light.direct_normal;
      expected.variance += std::pow(w * light.direct_normal * AnswerSigma(cosine), 2);
    }
    if (light.diffuse_horizontal <= 0) continue;
    const double cosine = SkyMeanCosine(model, sun);
    if (SkyDependsOnSun(model)) {
      expected.variance += std::pow(w * light.diffuse_horizontal / cosine * AnswerSigma(cosine), 2);
    } else {
      every_sky += w * light.diffuse_horizontal / cosine;
      every_cosine = cosine;
    }
  }
  expected.variance += std::pow(every_sky * AnswerSigma(every_cosine), 2);
  return expected;
}

class LumveraSiteTest : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    WriteFile("spec.txt", BLACK_SPECIFICATION);
    WriteFile("leaf.obj", LEAF);
  }

  ProgramResult Run(const std::string& arguments) {
    return RunProgram(LUMVERA_RUN_PROGRAM, arguments);
  }

  // The leaf's absorbed light in W (J over a span) from a run with --units W and a CSV.
  double Absorbed(const std::string& arguments) {
    const ProgramResult r = Run("--units W --csv table.csv " + arguments + " spec.txt leaf.obj");
    EXPECT_EQ(r.status, 0) << arguments << "\n" << r.err;
    CsvRows csv = ReadCsv("table.csv");
    if (csv["leaf"].size() != 8u) {
      ADD_FAILURE() << arguments << ": " << ReadFile("table.csv");
      return -1;
    }
    return std::stod(csv["leaf"][6]);
  }
};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class EnergyClosureTest : public LumveraSiteTest,
                          public testing::WithParamInterface<const char*> {};

// Morning, noon and afternoon, and a sun below 5 degrees whose light is all diffuse: the leaf
// absorbs the global light G = direct + diffuse, each part from a field of its own.
TEST_P(EnergyClosureTest, AnUnshadedBlackLeafAbsorbsTheGlobalLightOfEachMoment) {
  const SkyModel model = Model(GetParam());
  struct Case {
    int hour, minute;
  };
  for (const Case c : {Case{5, 45}, Case{9, 0}, Case{13, 40}, Case{17, 30}}) {
    const Instant instant = LocalToInstant(MIDSUMMER, (c.hour * 60 + c.minute) * 60, SUMMER_TIME);
    SolarPosition sun;
    const IrradianceSplit light = ClearLight(instant, sun);
    if (c.hour == 5) {
      ASSERT_GT(sun.elevation, 0);
      ASSERT_LT(sun.elevation, DIRECT_MIN_ELEVATION);
    }
    const Expected expected = ExpectedLight({Moment{instant, 1}}, model);
    ASSERT_DOUBLE_EQ(expected.light, light.global);
    char time[64];
    std::snprintf(time, sizeof time, "--time '2024-06-21 %02d:%02d' --tz +02:00", c.hour, c.minute);
    const double absorbed = Absorbed(std::string(time) + " --site 51.97,5.66 --sky " + GetParam());
    std::printf(
        "%s %02d:%02d (sun %.1f deg): absorbed %.2f W, global %.2f W/m2, sigma %.2f, "
        "%+.2f sigma\n",
        GetParam(), c.hour, c.minute, sun.elevation, absorbed, light.global, expected.sigma(),
        (absorbed - light.global) / expected.sigma());
    EXPECT_NEAR(absorbed, light.global, 4 * expected.sigma()) << time;
  }
}

// A whole day every hour: the day's integral against the sum of weights times G.
TEST_P(EnergyClosureTest, AnUnshadedBlackLeafAbsorbsTheGlobalLightOfADay) {
  const SkyModel model = Model(GetParam());
  const std::vector<Moment> moments = DayMoments(MIDSUMMER, SUMMER_TIME, 60);
  const Expected expected = ExpectedLight(moments, model);
  const ProgramResult r =
      Run(std::string("--units W --csv table.csv --site 51.97,5.66 --day 2024-06-21 "
                      "--interval 60 --tz +02:00 --sky ") +
          GetParam() + " spec.txt leaf.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  const double absorbed = std::stod(ReadCsv("table.csv")["leaf"][6]);
  std::printf(
      "%s, 2024-06-21: absorbed %.5g J, global %.5g J/m2, sigma %.3g (%.2f %%), %+.2f "
      "sigma\n",
      GetParam(), absorbed, expected.light, expected.sigma(),
      100 * expected.sigma() / expected.light, (absorbed - expected.light) / expected.sigma());
  EXPECT_NEAR(absorbed, expected.light, 4 * expected.sigma());
  char global[32];
  std::snprintf(global, sizeof global, "global %.4g J per m\xC2\xB2", expected.light);
  EXPECT_NE(r.out.find(global), std::string::npos) << global << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(Skies, EnergyClosureTest, testing::Values("uniform", "overcast", "cie:12"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
                           return name;
                         });

// A clear winter day at Wageningen every 30 minutes: the leaf absorbs the day's light of the
// Ineichen-Perez sky at Linke turbidity 3, summed minute by minute, within 3 %; the constant
// clearness of 0.75 gives a quarter more, as it always did.
TEST_F(LumveraSiteTest, AClearWinterDayIsTheClearSkyModelsOwnDailySum) {
  const CivilDate midwinter{2024, 12, 21};
  const TimeZone winter_time{60};
  double model = 0, constant = 0;
  ClearSky constant_sky;
  constant_sky.kind = ClearSkyKind::CONSTANT;
  for (const Moment& moment : DayMoments(midwinter, winter_time, 1)) {
    const SolarPosition sun = ComputeSolarPosition(moment.instant, LATITUDE, LONGITUDE);
    model += moment.weight_seconds * ClearSkyLight(sun, ClearSky{}).global;
    constant += moment.weight_seconds * ClearSkyLight(sun, constant_sky).global;
  }
  const std::string day = "--site 51.97,5.66 --day 2024-12-21 --tz +01:00 --sky uniform";
  const double absorbed = Absorbed(day);
  EXPECT_NEAR(absorbed, model, 0.03 * model);
  std::printf("2024-12-21: absorbed %.4g J, the model's day %.4g J/m2 (%+.2f %%)\n", absorbed,
              model, 100 * (absorbed / model - 1));
  EXPECT_NEAR(Absorbed(day + " --clearness 0.75"), constant, 0.03 * constant);
  EXPECT_NEAR(constant / model, 1.26, 0.01);
}

// A named zone is read from the system's tz database: a summer day in Europe/Amsterdam is
// the day at +02:00, moment for moment and answer for answer.
TEST_F(LumveraSiteTest, ANamedZoneGivesTheOffsetInForce) {
  if (TimeZoneForms().find("tz database such as") == std::string::npos)
    GTEST_SKIP() << "this build reads no named zones";
  const std::string day = "--site 51.97,5.66 --day 2024-06-21 --interval 120 --sky uniform ";
  const double named = Absorbed(day + "--tz Europe/Amsterdam");
  const std::string by_name = ReadFile("table.csv");
  EXPECT_EQ(Absorbed(day + "--tz +02:00"), named);
  EXPECT_EQ(ReadFile("table.csv"), by_name);
  const ProgramResult r = Run(day + "--tz Europe/Amsterdam spec.txt leaf.obj");
  EXPECT_NE(r.out.find("on 2024-06-21 (Europe/Amsterdam), every 120 min"), std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("2024-06-21 14:00:00 UTC+02:00: sun "), std::string::npos) << r.err;
}

// Measured rows with both parts: the trapezoid rule over the rows, the parts as given.
TEST_F(LumveraSiteTest, AWeatherFileIsLitRowByRowAndSummedByTheTrapezoidRule) {
  WriteFile("june.csv",
            "# Wageningen, 21 June 2024, local time\n"
            "time;direct;diffuse;global\n"
            "2024-06-21 10:00;650,5;120;0\n"
            "2024-06-21 10:30;0;310;0\n"
            "2024-06-21 11:30;720;140;0\n");
  const double weights[] = {900, 2700, 1800};
  const int minutes[] = {600, 630, 690};
  Expected expected;
  const double parts[3][2] = {{650.5, 120}, {0, 310}, {720, 140}};
  const double cosine = SkyMeanCosine(Model("uniform"), {});
  double sky = 0;
  for (int i = 0; i < 3; ++i) {
    const SolarPosition sun = ComputeSolarPosition(
        LocalToInstant(MIDSUMMER, minutes[i] * 60, SUMMER_TIME), LATITUDE, LONGITUDE);
    const IrradianceSplit light = CombineParts(parts[i][0], parts[i][1], sun);
    expected.light += weights[i] * light.global;
    if (light.direct_normal > 0)
      expected.variance += std::pow(weights[i] * light.direct_normal *
                                        AnswerSigma(light.direct_horizontal / light.direct_normal),
                                    2);
    sky += weights[i] * light.diffuse_horizontal / cosine;
  }
  expected.variance += std::pow(sky * AnswerSigma(cosine), 2);
  const double absorbed =
      Absorbed("--site 51.97,5.66 --weather june.csv --tz +02:00 --sky uniform");
  EXPECT_NEAR(absorbed, expected.light, 4 * expected.sigma());
}

// A logger's file of hour-ending means: a pyranometer's offset below 0 at night and a missing
// value run with a note each; every row's sun stands half an hour before its time, and each
// row counts an hour (the missing one bridged by its neighbours).
TEST_F(LumveraSiteTest, ALoggersFileWithOffsetsAndGapsIsReadWithNotes) {
  WriteFile("logger.csv",
            "time;global\n"
            "2024-06-21 04:00;-0,8\n"
            "2024-06-21 10:00;500\n"
            "2024-06-21 11:00;NA\n"
            "2024-06-21 12:00;700\n");
  ProgramResult r =
      Run("--units W --csv table.csv --site 51.97,5.66 --weather logger.csv "
          "--tz +02:00 --timestamps end --sky uniform spec.txt leaf.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* note :
       {"lumvera-run: logger.csv: the light of each row is its global column, split into direct "
        "and diffuse by the correlation of Erbs, Klein and Duffie\n",
        "lumvera-run: logger.csv: 1 row has an irradiance from -20 W/m\xc2\xb2 to below 0, read "
        "as 0 (the first on line 2)\n",
        "lumvera-run: logger.csv: 1 row is skipped for a missing value (the first on line 4); "
        "the light between the rows around a gap is taken as a straight line\n",
        "lumvera-run: 2024-06-21 09:30:00 UTC+02:00: sun "})
    EXPECT_NE(r.err.find(note), std::string::npos) << note << "\n" << r.err;
  // The moments at 03:30, 09:30 and 11:30 weigh 3.5 h, 4 h and 1.5 h: 4 x 500 + 1.5 x 700
  // W h/m², which the leaf absorbs within its rays' error (well under 1 %).
  const double expected = (4 * 500 + 1.5 * 700) * 3600.0;
  EXPECT_NEAR(std::stod(ReadCsv("table.csv")["leaf"][6]), expected, 0.01 * expected);
}

// A sky the same at every moment is lit in one field; a sky that follows the sun in one per
// moment with diffuse light. The step lines name each field.
TEST_F(LumveraSiteTest, ASkyTheSameAtEveryMomentIsLitOnce) {
  const std::string day = "--site 51.97,5.66 --day 2024-06-21 --interval 120 --tz +02:00 ";
  ProgramResult r = Run(day + "--sky overcast spec.txt leaf.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count(r.err, "lumvera-run: sky: step 1: 1 organs"), 1u) << r.err;
  EXPECT_EQ(Count(r.err, "lumvera-run: sun: step 1: 1 organs"), 7u) << r.err;
  EXPECT_NE(r.err.find("lumvera-run: the overcast sky is the same at every moment: one field "
                       "lights it for all of them\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("lumvera-run: 13 moments (5 without light), 7 fields for the sun and 1 "
                       "for the sky\n"),
            std::string::npos)
      << r.err;
  // The fields' own start and end notes would only repeat.
  EXPECT_EQ(r.err.find("Field process"), std::string::npos) << r.err;

  r = Run(day + "--sky cie:7 spec.txt leaf.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count(r.err, "lumvera-run: sky: step 1: 1 organs"), 8u) << r.err;
  EXPECT_NE(r.err.find("lumvera-run: 13 moments (5 without light), 7 fields for the sun and 8 "
                       "for the sky\n"),
            std::string::npos)
      << r.err;
}

// At night there is nothing to light: a field program that would fail is never started,
// and the leaf absorbs nothing.
TEST_F(LumveraSiteTest, ANightStartsNoField) {
  const Instant night = LocalToInstant(MIDSUMMER, 3600, SUMMER_TIME);
  const double below = -ComputeSolarPosition(night, LATITUDE, LONGITUDE).elevation;
  WriteFile("spec.txt", std::string(BLACK_SPECIFICATION) +
                            "domain size: 2x2x2\nposition: -1 -1 -1\ngrid size: 2x2x2\n");
  const ProgramResult r =
      Run(std::string("--lumvera '") + RUN_DYING_FIELD +
          "' --csv table.csv --site 51.97,5.66 --time '2024-06-21 01:00' --tz +02:00 spec.txt "
          "leaf.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "lumvera-run: 2024-06-21 01:00:00 UTC+02:00: sun %.2f\xC2\xB0 below the horizon; "
                "no light\n"
                "lumvera-run: 1 moment (1 without light), 0 fields for the sun and 0 for the sky\n",
                below);
  EXPECT_EQ(r.err, expected);
  EXPECT_EQ(ReadCsv("table.csv")["leaf"],
            (std::vector<std::string>{"1", "0", "0", "", "", "1", "0", "0"}));
  EXPECT_NE(r.out.find("absorbed: 0 \xC2\xB5mol/s PAR in all, 0 \xC2\xB5mol/s PAR per m\xC2\xB2 "
                       "of organ\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(LeftInTmp().empty());
}

// The beam comes from the compass direction of the sun, turned into the scene by --north: at
// solar noon from the south, which is -z when north is +z and +z when north is -z.
TEST_F(LumveraSiteTest, TheSunShinesFromItsCompassDirectionInTheScene) {
  const SolarPosition sun =
      ComputeSolarPosition(LocalToInstant(MIDSUMMER, 11 * 3600 + 38 * 60, {}), LATITUDE, LONGITUDE);
  ASSERT_NEAR(sun.azimuth, 180, 1);
  for (const char* north : {"+z", "-z"}) {
    const ProgramResult r = Run(std::string("--keep --quiet --north ") + north +
                                " --site 51.97,5.66 --time 2024-06-21T11:38Z spec.txt leaf.obj");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> kept = LeftInTmp();
    ASSERT_EQ(kept.size(), 1u);
    // The sun's field runs last: its copy of the specification file is the one left.
    const std::string copy = ReadFile(fs::path("tmp") / kept[0] / "specification.txt");
    const std::size_t line = copy.find("light source: ");
    ASSERT_NE(line, std::string::npos) << copy;
    double x = 0, y = 0, z = 0, intensity = 0;
    ASSERT_EQ(
        std::sscanf(copy.c_str() + line, "light source: %lf %lf %lf %lf", &x, &y, &z, &intensity),
        4);
    EXPECT_NEAR(std::hypot(x, y, z), 1, 1e-6);
    const double horizontal = std::cos(Radians(sun.elevation));
    EXPECT_NEAR(y, std::sin(Radians(sun.elevation)), 1e-6);
    EXPECT_NEAR(x, 0, 0.02 * horizontal) << north;
    EXPECT_NEAR(z, north[0] == '+' ? -horizontal : horizontal, 1e-3) << north;
    EXPECT_EQ(intensity, 1);
    fs::remove_all(directory_ / "tmp" / kept[0]);
  }
}

// A file whose light the place would replace is refused, line by line.
TEST_F(LumveraSiteTest, ASpecificationFileWithItsOwnLightIsRefused) {
  WriteFile("spec.txt",
            std::string(BLACK_SPECIFICATION) + "light source: 0 1 0 1\nsky file: sky.txt\n");
  WriteFile("sky.txt", "2x2\n0 1\n1 1\n0 1\n1 1\n");
  const ProgramResult r = Run("--site 51.97,5.66 --time '2024-06-21 12:00' spec.txt leaf.obj");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "lumvera-run: spec.txt: line 5: \"light source\" cannot be used with --site, which "
            "lights the sun and the sky of every moment itself; leave it out of the file\n"
            "lumvera-run: spec.txt: line 6: \"sky file\" cannot be used with --site, which "
            "lights the sun and the sky of every moment itself; leave it out of the file\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(LumveraSiteTest, RefusalsSayWhyWithTheirStatus) {
  WriteFile("bad.csv", "time,global\n2024-06-21 10:00,300\n2024-06-21 09:00,200\n");
  struct Case {
    const char* arguments;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"--site 91,5 --time '2024-06-21 12:00'", 2,
       "lumvera-run: --site: the latitude must be from -90 to 90 degrees, not 91\n"
       "Try 'lumvera-run --help'.\n"},
      {"--site 52,5 --time '2024-06-21 12:00' --tz CEST", 2,
       "lumvera-run: --tz: unknown time zone \"CEST\": " + TimeZoneForms() +
           "\nTry 'lumvera-run --help'.\n"},
      {"--site 52,5 --day 2023-02-29", 2,
       "lumvera-run: --day: 2023-02-29 is not a date: February 2023 has 28 days\n"
       "Try 'lumvera-run --help'.\n"},
      {"--site 52,5 --time '2024-06-21 12:00' --interval 30", 2,
       "lumvera-run: --interval needs --day DATE\nTry 'lumvera-run --help'.\n"},
      {"--time '2024-06-21 12:00'", 2,
       "lumvera-run: --time needs --site LAT,LON\nTry 'lumvera-run --help'.\n"},
      {"--site 52,5 --weather bad.csv", 1,
       "lumvera-run: bad.csv:3: each time must come after the one before it: 2024-06-21 "
       "09:00:00 UTC is not after 2024-06-21 10:00:00 UTC on line 2\n"},
      {"--site 52,5 --weather missing.csv", 1,
       "lumvera-run: missing.csv: cannot open the weather file (No such file or directory)\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = Run(std::string(c.arguments) + " spec.txt leaf.obj");
    EXPECT_EQ(r.status, c.status) << c.arguments;
    EXPECT_EQ(r.err, c.err) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
  }
}

}  // namespace

namespace {

std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream stream(line);
  std::string cell;
  while (std::getline(stream, cell, ',')) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.push_back("");
  return cells;
}

// --moments: one row per moment and organ, the rates of its beam, its sky and their sum;
// the day's sum in the table is the trapezoid sum of the rows, to the six digits the table
// prints. An unshaded leaf is whole in the sun at every moment the sun shines on it.
TEST_F(LumveraSiteTest, TheMomentsAddUpToTheDaysSumByTheTrapezoidRule) {
  WriteFile("two.obj", std::string(LEAF) +
                           "o low\nv -0.5 -0.5 -0.5\nv -0.5 -0.5 1.5\nv 1.5 -0.5 1.5\n"
                           "v 1.5 -0.5 -0.5\nf 5 6 7 8\n");
  const ProgramResult r =
      Run("--csv table.csv --moments moments.csv --site 51.97,5.66 --day 2024-06-21 --interval 120 "
          "--tz +02:00 --sky cie:7 spec.txt two.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(ReadFile("moments.csv"));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line,
            "time,sun elevation,sun azimuth,weight (s),organ,area (m\xC2\xB2),"
            "beam (\xC2\xB5mol/s PAR),diffuse (\xC2\xB5mol/s PAR),absorbed (\xC2\xB5mol/s PAR),"
            "beam per m\xC2\xB2 (\xC2\xB5mol/s PAR),diffuse per m\xC2\xB2 (\xC2\xB5mol/s PAR),"
            "absorbed per m\xC2\xB2 (\xC2\xB5mol/s PAR),noise %,sunlit share");
  std::map<std::string, double> day;  // µmol per organ
  std::vector<std::string> times;
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = CsvFields(line);
    ASSERT_EQ(cells.size(), 14u) << line;
    if (cells[4] == "leaf") times.push_back(cells[0]);
    const double beam = std::stod(cells[6]), diffuse = std::stod(cells[7]);
    EXPECT_NEAR(beam + diffuse, std::stod(cells[8]), 1e-6 * std::stod(cells[8]) + 1e-12) << line;
    day[cells[4]] += std::stod(cells[3]) * std::stod(cells[8]);
    // The leaf on top is whole in the sun's beam whenever there is one: its first
    // hits are what an unshaded leaf gets, within the noise of the rays across it.
    const double elevation = std::stod(cells[1]);
    if (elevation <= 0 || beam == 0) {
      EXPECT_EQ(cells[13], "") << line;
    } else if (cells[4] == "leaf") {
      const double rays = 20000 * std::sin(elevation * PI / 180);
      EXPECT_NEAR(std::stod(cells[13]), 1.0, 5 / std::sqrt(rays)) << line;
    }
  }
  ASSERT_EQ(times.size(), 13u);
  EXPECT_EQ(times[0], "2024-06-21T00:00:00+02:00");
  EXPECT_EQ(times[6], "2024-06-21T12:00:00+02:00");
  CsvRows table = ReadCsv("table.csv");
  for (const char* organ : {"leaf", "low"}) {
    ASSERT_EQ(table[organ].size(), 8u) << organ;
    const double mol = std::stod(table[organ][6]);
    EXPECT_GT(mol, 1) << organ;
    // The table prints six significant digits of a single-precision sum.
    EXPECT_NEAR(day[organ] / 1e6, mol, 6e-6 * mol) << organ;
  }
}

}  // namespace

namespace {

// Under a place's light the picture colours the organs by their absorbed light per m² in
// the report's unit, names that unit on its colour bar, draws the sun's path over the
// day with north marked and its scale bar in metres; the profile gives the layers' light
// in the same unit, adding up to the table's. The picture renders in a real renderer.
TEST_F(LumveraSiteTest, PicturesAndTheProfileAtAPlaceAreInPhysicalUnits) {
  WriteFile("two.obj", std::string(LEAF) +
                           "o low\nv -0.5 -0.5 -0.5\nv -0.5 -0.5 1.5\nv 1.5 -0.5 1.5\n"
                           "v 1.5 -0.5 -0.5\nf 5 6 7 8\n");
  const ProgramResult r =
      Run("--quiet --csv table.csv --moments moments.csv --svg pic.svg --colour per-area "
          "--profile-csv profile.csv "
          "--layers 2 --length-unit cm --site 51.97,5.66 --day 2024-06-21 --interval 120 "
          "--tz +02:00 spec.txt two.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = ReadFile("pic.svg");
  for (const char* part :
       {">absorbed per m\xc2\xb2 (mol PAR)</text>", "colour: absorbed per m\xc2\xb2 (mol PAR)",
        "<g id=\"sun-path\"", "font-weight=\"bold\">N</text>", " m</text>"})
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  // The OBJ's unit is a centimetre: the canopy of 2 units is 2 cm, its bar some mm.
  EXPECT_NE(svg.find(">0.005 m</text>"), std::string::npos)
      << svg.substr(svg.find("scale-bar"), 400);
  // A dot for each moment of the day with the sun above the horizon.
  std::size_t sun_up = 0;
  std::istringstream moments(ReadFile("moments.csv"));
  for (std::string row; std::getline(moments, row);) {
    const std::vector<std::string> cells = CsvFields(row);
    if (cells.size() > 4 && cells[4] == "leaf" && std::stod(cells[1]) > 0) ++sun_up;
  }
  EXPECT_GE(sun_up, 8u);
  const std::string inset = svg.substr(svg.find("<g id=\"sun-path\""));
  std::size_t dots = 0;
  for (std::size_t at = inset.find("r=\"1.8\"");
       at != std::string::npos && at < inset.find("</g>\n</g>");
       at = inset.find("r=\"1.8\"", at + 1))
    ++dots;
  EXPECT_EQ(dots, sun_up);

  // The profile's light is the table's absorbed light, in mol.
  CsvRows table = ReadCsv("table.csv");
  const std::vector<std::string>& header = table["organ"];
  const std::size_t absorbed =
      std::find(header.begin(), header.end(), "absorbed (mol PAR)") - header.begin();
  ASSERT_LT(absorbed, header.size());
  const double total = std::stod(table["leaf"][absorbed]) + std::stod(table["low"][absorbed]);
  std::istringstream profile(ReadFile("profile.csv"));
  std::string line;
  std::getline(profile, line);
  EXPECT_EQ(line,
            "bottom (m),top (m),leaf area (m\xc2\xb2),LAI,absorbed (mol PAR),absorbed "
            "error,Beer's law");
  double sum = 0;
  while (std::getline(profile, line)) {
    const std::vector<std::string> cells = CsvFields(line);
    ASSERT_EQ(cells.size(), 7u) << line;
    sum += std::stod(cells[4]);
    EXPECT_EQ(cells[6], "");
  }
  EXPECT_NEAR(sum, total, 1e-5 * total);

  if (std::system("rsvg-convert --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) is needed to render the picture";
  ASSERT_EQ(std::system(("cd '" + directory_.string() +
                         "' && rsvg-convert pic.svg -o pic.png 2> render.txt")
                            .c_str()),
            0)
      << ReadFile("render.txt");
  const std::string png = ReadFile("pic.png");
  ASSERT_GT(png.size(), 8000u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace

}  // namespace lumvera
