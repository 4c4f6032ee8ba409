// lumvera-sky through the real program: its files read back through Lumvera's sky file
// reader, every failure ends with a message and its status, and lumvera-run lights a
// black leaf under one of its skies as the table says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "light/light_scene.h"
#include "light/sky.h"
#include "light/sky_mean_cosine.h"
#include "tests/e2e/scratch_directory.h"
#include "tools/sky/sky_file.h"
#include "tools/sun/solar_position.h"

namespace lumvera {

namespace {

namespace fs = std::filesystem;

class LumveraSkyTest : public ScratchDirectoryTest {
 protected:
  ProgramResult Run(const char* program, const std::string& arguments) {
    return RunProgram(program, arguments);
  }
  ProgramResult Sky(const std::string& arguments) { return Run(LUMVERA_SKY_PROGRAM, arguments); }
};

// The report the program prints for a request, from the library's own figures.
std::string Report(const SkyRequest& request, const std::string& path) {
  const SkyFile file = MakeSkyFile(request);
  std::string text;
  for (const std::string& line : SkyFileReport(request, file, path))
    text += "lumvera-sky: " + line + "\n";
  return text;
}

TEST_F(LumveraSkyTest, WritesAFileThatLumveraReadsAndDrawsFrom) {
  const ProgramResult r =
      Sky("--model cie:12 --sun 30,135 --north -x --columns 10 --rows 13 -o sky.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  SkyRequest request;
  request.model = {SkyKind::CIE, 12};
  request.sun_given = true;
  request.sun_elevation = 30;
  request.sun_azimuth = 135;
  request.north = NorthAxis::MINUS_X;
  request.columns = 10;
  request.rows = 13;
  EXPECT_EQ(r.err, Report(request, "sky.txt"));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"sky.txt", "tmp"}));

  // The file is the library's text, and Lumvera reads it as built and can draw from it.
  SkyFile file = MakeSkyFile(request);
  EXPECT_EQ(ReadFile("sky.txt"), file.text);
  LightScene scene;
  ASSERT_TRUE(ReadSkyFile(scene.sky, Path("sky.txt").c_str(), scene.messages));
  EXPECT_EQ(scene.sky.samples_per_row, 10);
  EXPECT_EQ(scene.sky.rows, 13);
  EXPECT_EQ(SkySamplingProblem(scene.sky, nullptr), nullptr);
  EXPECT_EQ(MeanSkyCosine(scene.sky), file.table_mean_cosine);
  const float up[3] = {0, 1, 0};
  EXPECT_EQ(LookupSky(scene.sky, up, scene.messages), 1.0f);
}

TEST_F(LumveraSkyTest, ReplacesAnOldFileWhole) {
  WriteFile("sky.txt", "an old sky\n");
  const ProgramResult r = Sky("--model overcast --output=sky.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  SkyRequest request;
  request.model = {SkyKind::OVERCAST, 0};
  EXPECT_EQ(ReadFile("sky.txt"), MakeSkyFile(request).text);
  EXPECT_EQ(Names(), (std::vector<std::string>{"sky.txt", "tmp"}));
}

TEST_F(LumveraSkyTest, HelpGoesToTheStandardOutput) {
  const ProgramResult r = Sky("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out.rfind(
          "USAGE: lumvera-sky --model MODEL [--sun ELEVATION,AZIMUTH | --site LAT,LON --time T]\n",
          0),
      0u)
      << r.out;
  EXPECT_NE(r.out.find("  -o FILE, --output FILE\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(LumveraSkyTest, FailuresEndWithAMessageAndTheirStatus) {
  struct Case {
    const char* arguments;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {"--model cie:12 -o sky.txt", 2,
       "lumvera-sky: cie:12 brightens towards the sun: give the sun's place with --sun "
       "ELEVATION,AZIMUTH or --site LAT,LON --time T\nTry 'lumvera-sky --help'.\n"},
      {"--model clear -o sky.txt", 2,
       "lumvera-sky: unknown sky model 'clear': the models are uniform, overcast and cie:1 to "
       "cie:15 (the CIE standard general skies)\nTry 'lumvera-sky --help'.\n"},
      {"--model uniform", 2,
       "lumvera-sky: the file to write is needed: -o FILE\nTry 'lumvera-sky --help'.\n"},
      {"--model uniform -o missing/sky.txt", 1,
       "lumvera-sky: cannot write missing/sky.txt (No such file or directory)\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = Sky(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments;
    EXPECT_EQ(r.err, c.err) << c.arguments;
    EXPECT_EQ(Names(), std::vector<std::string>{"tmp"}) << c.arguments;
  }
}

TEST_F(LumveraSkyTest, ASkyTheSameInEveryAzimuthSaysTheSunIsNotUsed) {
  const ProgramResult r = Sky("--model cie:1 --sun 40,10 -o sky.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  SkyRequest request;
  request.model = {SkyKind::CIE, 1};
  request.sun_given = true;
  request.sun_elevation = 40;
  request.sun_azimuth = 10;
  EXPECT_EQ(r.err, "lumvera-sky: cie:1 is the same in every azimuth; --sun is not used\n" +
                       Report(request, "sky.txt"));
}

// --site and --time place the sun where it stands then: the file is the one --sun would
// write for that place of the sun, and the report says where that is.
TEST_F(LumveraSkyTest, SiteAndTimePlaceTheSunOfThatMoment) {
  const ProgramResult r =
      Sky("--model cie:12 --site 51.97,5.66 --time '2024-06-21 09:30' --tz +02:00 -o sky.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const SolarPosition sun =
      ComputeSolarPosition(LocalToInstant({2024, 6, 21}, 9 * 3600 + 1800, {120}), 51.97, 5.66);
  SkyRequest request;
  request.model = {SkyKind::CIE, 12};
  request.sun_given = true;
  request.sun_elevation = sun.elevation;
  request.sun_azimuth = sun.azimuth;
  EXPECT_EQ(ReadFile("sky.txt"), MakeSkyFile(request).text);
  char line[160];
  std::snprintf(line, sizeof line,
                "lumvera-sky: the sun at 51.97,5.66 on 2024-06-21 09:30:00 UTC+02:00: %.2f "
                "degrees high at compass azimuth %.2f\n",
                sun.elevation, sun.azimuth);
  EXPECT_EQ(r.err, line + Report(request, "sky.txt"));

  // Before sunrise there is no sun to brighten towards.
  const ProgramResult night =
      Sky("--model cie:12 --site 51.97,5.66 --time 2024-06-21T03:00+02:00 -o night.txt");
  EXPECT_EQ(night.status, 2);
  EXPECT_NE(night.err.find("below the horizon at 51.97,5.66 on 2024-06-21 01:00:00 UTC; cie:12 "
                           "brightens towards the sun and needs it above the horizon\n"),
            std::string::npos)
      << night.err;
  EXPECT_FALSE(fs::exists(directory_ / "night.txt"));
}

// A black horizontal leaf under a clear sky with a low sun absorbs, per unit area, the
// mean cosine of the directions drawn from the table; lumvera-run names that value.
TEST_F(LumveraSkyTest, ABlackLeafUnderTheSkyAbsorbsItsMeanCosine) {
  const ProgramResult sky = Sky("--model cie:12 --sun 20,200 -o sky.txt");
  ASSERT_EQ(sky.status, 0) << sky.err;
  LightScene scene;
  ASSERT_TRUE(ReadSkyFile(scene.sky, Path("sky.txt").c_str(), scene.messages));
  const double mean_cosine = MeanSkyCosine(scene.sky);
  WriteFile("spec.txt",
            "domain size: 4x4x4\nposition: -2 -2 -2\ngrid size: 4x4x4\nseed: 5\n"
            "ray density: 20000\nsky file: sky.txt\n"
            "leaf material (top): 0 0 0 0 1\nleaf material (bottom): 0 0 0 0 1\n");
  WriteFile("leaf.obj",
            "o leaf\nv -0.5 0 -0.5\nv -0.5 0 0.5\nv 0.5 0 0.5\nv 0.5 0 -0.5\nf 1 2 3 4\n");
  const ProgramResult r = Run(LUMVERA_RUN_PROGRAM, "--quiet --csv table.csv spec.txt leaf.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream csv(ReadFile("table.csv"));
  std::string line;
  double light = -1;
  while (std::getline(csv, line)) {
    if (line.rfind("leaf,", 0) == 0) light = std::stod(line.substr(line.find(',', 5) + 1));
  }
  // About 20000 x 0.4 rays hit the leaf, each bringing 1: a relative error of 1.1 %.
  const double sigma = std::sqrt(mean_cosine / 20000);
  EXPECT_NEAR(light, mean_cosine, 4 * sigma);
  char summary[160];
  std::snprintf(summary, sizeof summary,
                "an unshaded horizontal black leaf absorbs %.4g per unit area under the sky of "
                "sky.txt",
                mean_cosine);
  EXPECT_NE(r.out.find(summary), std::string::npos) << summary << "\n" << r.out;
}

}  // namespace

}  // namespace lumvera
