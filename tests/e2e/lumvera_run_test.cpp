// lumvera-run through the real programs: Lumvera lights OBJ scenes whose answers are
// known, and every failure a user can meet ends with a message and a non-zero status.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/scratch_directory.h"

namespace lumvera {

namespace {

namespace fs = std::filesystem;

const char* BLACK_LEAVES =
    "leaf material (top): 0 0 0 0 1\n"
    "leaf material (bottom): 0 0 0 0 1\n";

// A 4 x 4 x 4 domain around the origin, vertical rays at 2000 per unit area.
const std::string BOX = std::string(
                            "domain size: 4x4x4\nposition: -2 -2 -2\ngrid size: 4x4x4\n"
                            "seed: 5\nray density: 2000\n") +
                        BLACK_LEAVES;

// Horizontal rectangle from (x0, z0) to (x1, z1) at height y as an OBJ object, facing up.
std::string Rectangle(const std::string& name, float x0, float z0, float x1, float z1, float y,
                      int& vertices_so_far) {
  std::ostringstream text;
  text << "o " << name << "\n";
  text << "v " << x0 << " " << y << " " << z0 << "\n";
  text << "v " << x0 << " " << y << " " << z1 << "\n";
  text << "v " << x1 << " " << y << " " << z1 << "\n";
  text << "v " << x1 << " " << y << " " << z0 << "\n";
  const int v = vertices_so_far;
  text << "f " << v + 1 << " " << v + 2 << " " << v + 3 << " " << v + 4 << "\n";
  vertices_so_far += 4;
  return text.str();
}

class LumveraRunTest : public ScratchDirectoryTest {
 protected:
  ProgramResult Run(const std::string& arguments) {
    return RunProgram(LUMVERA_RUN_PROGRAM, arguments);
  }
};

// Monte Carlo error of an answer made of n = A x density hits with probability p.
double Sigma(double area_under_rays, double p) {
  return std::sqrt(area_under_rays * 2000 * p * (1 - p)) / 2000;
}

TEST_F(LumveraRunTest, BlackSquareUnderVerticalRaysAbsorbsItsArea) {
  WriteFile("spec.txt", BOX);
  int v = 0;
  WriteFile("square.obj", Rectangle("square", -0.5f, -0.75f, 1.0f, 0.75f, 0.5f, v));  // A = 2.25
  const ProgramResult r = Run("--csv table.csv spec.txt square.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  CsvRows csv = ReadCsv("table.csv");
  EXPECT_EQ(csv["organ"], (std::vector<std::string>{"area", "light 1", "absorbed per area",
                                                    "relative", "noise %"}));
  ASSERT_EQ(csv["square"].size(), 5u);
  EXPECT_EQ(csv["square"][0], "2.25");
  const double light = std::stod(csv["square"][1]);
  EXPECT_NEAR(light, 2.25, 4 * Sigma(16, 2.25 / 16));
  EXPECT_NEAR(std::stod(csv["square"][2]), light / 2.25, 1e-4);
  EXPECT_NEAR(std::stod(csv["square"][3]), light / 2.25, 1e-3);
  // The table on the standard output holds the same row; the progress line is on stderr.
  EXPECT_NE(r.out.find("square"), std::string::npos);
  EXPECT_NE(r.out.find(csv["square"][1]), std::string::npos);
  EXPECT_NE(r.err.find("lumvera-run: step 1: 1 organs, "), std::string::npos) << r.err;
  EXPECT_TRUE(LeftInTmp().empty());
}

// A leaf of 1 over the left half of a floor of 2: each absorbs 1; per unit area the
// floor gets half of what the leaf gets. Every ray over the floor ends in one of them.
TEST_F(LumveraRunTest, UpperOrganShadesHalfOfTheLowerOne) {
  WriteFile("spec.txt", BOX);
  int v = 0;
  std::string scene = Rectangle("leaf", 0, 0, 1, 1, 1, v);
  scene += Rectangle("floor", 0, 0, 2, 1, 0, v);
  WriteFile("two.obj", scene);
  const ProgramResult r = Run("--quiet --csv table.csv spec.txt two.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("step 1"), std::string::npos) << "--quiet prints no progress";
  CsvRows csv = ReadCsv("table.csv");
  const double leaf = std::stod(csv["leaf"][1]);
  const double floor = std::stod(csv["floor"][1]);
  EXPECT_NEAR(leaf, 1.0, 4 * Sigma(16, 1.0 / 16));
  EXPECT_NEAR(floor, 1.0, 4 * Sigma(16, 1.0 / 16));
  EXPECT_NEAR(leaf + floor, 2.0, 4 * Sigma(16, 2.0 / 16));
  EXPECT_NEAR(std::stod(csv["floor"][2]), floor / 2, 1e-4);
}

// Green leaves over a grey ground in a periodic canopy: the light that enters is absorbed
// by the leaves or the ground, or escapes through the top; with no depth limit nothing
// else becomes of it, so the summary's three shares add up to 100 %. The ground is a row
// of the table, and the field program, which cannot lay it, refuses --ground.
TEST_F(LumveraRunTest, TheGroundAndTheEscapedLightCloseTheBalance) {
  WriteFile("spec.txt",
            "domain size: 2x2x2\nposition: -1 0 -1\ngrid size: 4x4x4\nperiodic canopy: on\n"
            "seed: 5\nray density: 5000\nmaximum depth: -1\n"
            "leaf material (top): 0.1 0 0.05 0 1.4\nleaf material (bottom): 0.1 0 0.05 0 1.4\n");
  int v = 0;
  std::string scene;
  for (int i = 0; i < 6; ++i) {
    const float x = -0.9f + 0.25f * i, y = 0.4f + 0.2f * i;
    scene += Rectangle("leaf" + std::to_string(i), x, -0.6f, x + 0.6f, 0.5f, y, v);
  }
  WriteFile("canopy.obj", scene);
  const ProgramResult r = Run("--quiet --ground 0.2 --csv table.csv spec.txt canopy.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  CsvRows csv = ReadCsv("table.csv");
  ASSERT_EQ(csv["ground"].size(), 5u);
  EXPECT_EQ(csv["ground"][0], "4");  // the domain's x by z
  EXPECT_GT(std::stod(csv["ground"][1]), 0.5);
  double canopy = 0, ground = 0, escaped = 0;
  const std::size_t at = r.out.find("of the light entering the domain, ");
  ASSERT_NE(at, std::string::npos) << r.out;
  ASSERT_EQ(std::sscanf(r.out.c_str() + at,
                        "of the light entering the domain, the canopy absorbed %lf %%, the ground "
                        "%lf %% and %lf %% escaped upward",
                        &canopy, &ground, &escaped),
            3)
      << r.out;
  EXPECT_NEAR(canopy + ground + escaped, 100, 0.3) << r.out;
  EXPECT_GT(canopy, 20);
  EXPECT_GT(escaped, 5);  // the grey ground and the leaves send some back up
  // The summary's ground is the periodic domain's, and the laid ground is no organ of it.
  EXPECT_NE(r.out.find("6 organs, area 3.96, over a ground of 2 x 2"), std::string::npos) << r.out;

  const ProgramResult field = Run("--quiet --ground --field spec.txt canopy.obj");
  EXPECT_EQ(field.status, 1);
  EXPECT_NE(field.err.find("--ground lays its ground in-process"), std::string::npos) << field.err;
}

// The light runs on every core unless told otherwise; a seed gives the same table
// whatever the number of threads, with scattering leaves and light sources.
TEST_F(LumveraRunTest, AnswersAreTheSameForAnyNumberOfThreads) {
  WriteFile("spec.txt",
            "domain size: 4x4x4\nposition: -2 -2 -2\ngrid size: 4x4x4\nseed: 5\n"
            "ray density: 3000\nmaximum depth: -1\nRussian roulette: 0.1 0.7\n"
            "light source: 0.3 1 0.2 2\nlight source: -0.5 1 0 1\n");
  int v = 0;
  std::string scene;
  for (int i = 0; i < 6; ++i) {
    scene += Rectangle("leaf" + std::to_string(i), -1.5f + 0.4f * i, -1, -0.9f + 0.4f * i, 0.5f,
                       -1.5f + 0.5f * i, v);
  }
  WriteFile("leaves.obj", scene);
  std::string tables[3];
  const char* threads[3] = {"--threads 1", "--threads 3", ""};
  for (int k = 0; k < 3; ++k) {
    const ProgramResult r =
        Run(std::string("--quiet --csv table.csv ") + threads[k] + " spec.txt leaves.obj");
    ASSERT_EQ(r.status, 0) << r.err;
    tables[k] = ReadFile("table.csv");
  }
  EXPECT_EQ(tables[1], tables[0]);
  EXPECT_EQ(tables[2], tables[0]) << "every core, the default";
  EXPECT_NE(tables[0].find("leaf5"), std::string::npos);
}

// Two spectrum samples and several runs: the answer is the ratio, its deviation and a
// mean and deviation per sample, as the field's own reader of the file says. One
// triangle, so the field's ratio is that of a single member.
TEST_F(LumveraRunTest, SeveralRunsGiveMeansAndDeviationsPerSample) {
  WriteFile("spec.txt",
            "spectrum samples: 2\nsource spectrum: 660 1 730 0.5\nnumber of runs: 3\n"
            "domain size: 4x4x4\nposition: -2 -2 -2\ngrid size: 4x4x4\nseed: 5\nray density: 2000\n"
            "leaf material (top): 0 0 0 0 1\nsample 2: 0 0 0 0 1\n"
            "leaf material (bottom): 0 0 0 0 1\nsample 2: 0 0 0 0 1\n");
  WriteFile("triangle.obj", "o triangle\nv 0 0 0\nv 0 0 1\nv 1 0 1\nf 1 2 3\n");
  const ProgramResult r = Run("--csv table.csv spec.txt triangle.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  CsvRows csv = ReadCsv("table.csv");
  EXPECT_EQ(csv["organ"],
            (std::vector<std::string>{"area", "ratio", "ratio sd", "mean 1", "sd 1", "mean 2",
                                      "sd 2", "absorbed per area", "relative", "noise %"}));
  ASSERT_EQ(csv["triangle"].size(), 10u);
  EXPECT_EQ(csv["triangle"][0], "0.5");
  const double mean1 = std::stod(csv["triangle"][3]);
  const double mean2 = std::stod(csv["triangle"][5]);
  EXPECT_NEAR(mean1, 0.5, 4 * Sigma(16, 0.5 / 16));
  // Each sample is its own estimate; the second carries half the light.
  EXPECT_NEAR(mean2, 0.25, 4 * 0.5 * Sigma(16, 0.5 / 16));
  // The ratio of two estimates of about 1000 hits per run: about 0.09 per run.
  EXPECT_NEAR(std::stod(csv["triangle"][1]), 2.0, 4 * 0.09 / std::sqrt(3.0));
  EXPECT_GT(std::stod(csv["triangle"][2]), 0.0);
  EXPECT_LT(std::stod(csv["triangle"][2]), 4 * 0.09);
  EXPECT_NEAR(std::stod(csv["triangle"][7]), (mean1 + mean2) / 0.5, 1e-3);
  // Relative to an unshaded black leaf, which would absorb 1 + 0.5 per unit area.
  EXPECT_NEAR(std::stod(csv["triangle"][8]), std::stod(csv["triangle"][7]) / 1.5, 2e-3);
}

// "usemtl 3" is the first "material" of the file, here a white one that absorbs nothing.
TEST_F(LumveraRunTest, UsemtlNumbersChooseMaterialsThroughTheMaterialParameter) {
  const std::string white = "material: 1 0 0 0 1\n";
  int v = 0;
  std::string scene = Rectangle("black", -1, 0, 0, 1, 0, v);
  scene += "usemtl 3\n" + Rectangle("white", 0, 0, 1, 1, 0, v);
  WriteFile("two.obj", scene);

  WriteFile("spec.txt", BOX + white + "material parameter: 1\n");
  ProgramResult r = Run("--csv table.csv spec.txt two.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  CsvRows csv = ReadCsv("table.csv");
  EXPECT_NEAR(std::stod(csv["black"][1]), 1.0, 4 * Sigma(16, 1.0 / 16));
  EXPECT_EQ(csv["white"][1], "0");
  EXPECT_EQ(r.err.find("material"), std::string::npos) << r.err;

  // Without the directive the materials cannot be sent: said once, and both are black.
  WriteFile("spec.txt", BOX + white);
  r = Run("--csv table.csv spec.txt two.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string note =
      "lumvera-run: the scene names materials (usemtl) but the specification file has no "
      "\"material parameter\" directive; every face gets the leaf material\n";
  ASSERT_NE(r.err.find(note), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(note, r.err.find(note) + 1), std::string::npos);
  csv = ReadCsv("table.csv");
  EXPECT_NEAR(std::stod(csv["white"][1]), 1.0, 4 * Sigma(16, 1.0 / 16));
}

// The obstacle file is named relative to the user's directory and uses a macro; it is a
// roof over the leaf, so the leaf gets no light once Lumvera has found it.
TEST_F(LumveraRunTest, ObstaclesNamedRelativeToTheUsersDirectoryAreFound) {
  fs::create_directory(directory_ / "scene");
  WriteFile("scene/roof.txt",
            "#define ROOF(y) polygon -2 y -2  2 y -2  2 y 2  -2 y 2\n"
            "ROOF(1.5)\n");
  WriteFile("spec.txt", BOX + "obstacles: scene/roof.txt\n");
  int v = 0;
  WriteFile("leaf.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  const ProgramResult r = Run("--csv table.csv spec.txt leaf.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadCsv("table.csv")["leaf"][1], "0") << r.err;
  EXPECT_EQ(r.err.find("Cannot"), std::string::npos) << r.err;
}

TEST_F(LumveraRunTest, FailuresGiveAMessageAndANonZeroStatus) {
  WriteFile("spec.txt", BOX);
  WriteFile("bad.obj", "v 0 0 0\nv 1 0 0\n# a comment\nf 1 2 7\n");
  WriteFile("empty.obj", "v 0 0 0\n");
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"spec.txt missing.obj", 1,
       "lumvera-run: missing.obj: cannot open the file (No such file or directory)\n"},
      {"spec.txt bad.obj", 1,
       "lumvera-run: bad.obj: line 4: vertex index 7 is out of range (2 vertices so far)\n"},
      {"spec.txt empty.obj", 1, "lumvera-run: empty.obj has no faces; there is nothing to light\n"},
      {"missing.txt good.obj", 1,
       "lumvera-run: cannot open the specification file missing.txt (No such file or directory)\n"},
      {"--lumvera ./nothing spec.txt good.obj", 1,
       "lumvera-run: cannot run the field program " + (directory_ / "nothing").string() +
           " (No such file or directory); name it with --lumvera PATH\n"},
      {"--view 10 spec.txt good.obj", 2,
       "lumvera-run: --view needs AZIMUTH,ELEVATION in degrees (elevation from -90 to 90), not "
       "'10'\n"
       "Try 'lumvera-run --help'.\n"},
      {"spec.txt", 2,
       "lumvera-run: a specification file and an OBJ scene are needed\nTry 'lumvera-run "
       "--help'.\n"},
      // One line for the two files swapped, not one per line of the scene.
      {"good.obj spec.txt", 2,
       "lumvera-run: good.obj is an OBJ scene and spec.txt is not: the two files are given the "
       "other way round; the specification file comes first (lumvera-run [options] "
       "SPECIFICATION_FILE SCENE.obj)\n"},
      // Caught before the field's work, not after it.
      {"--svg nodir/x.svg spec.txt good.obj", 1,
       "lumvera-run: --svg nodir/x.svg: cannot be written, the directory nodir does not exist\n"},
      {"--csv . spec.txt good.obj", 1,
       "lumvera-run: --csv .: is a directory; name a file to write\n"},
      {"--up x spec.txt good.obj", 2,
       "lumvera-run: --up needs y (the default, Lumvera's own) or z (as many modelling programs "
       "write), not 'x'\nTry 'lumvera-run --help'.\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = Run(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments;
    EXPECT_EQ(r.err, c.message) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
  }
  EXPECT_TRUE(LeftInTmp().empty());
}

// A typo or a value Lumvera would correct stops the run before Lumvera starts, with
// the line and the directive that was meant; Lumvera itself would go on with defaults.
TEST_F(LumveraRunTest, SpecificationProblemsStopTheRunWithTheirLines) {
  WriteFile("spec.txt", BOX + "grid sise: 40x10x40\nray density: -5\n");
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  const ProgramResult r = Run("spec.txt good.obj");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "lumvera-run: spec.txt: line 8: unknown directive 'grid sise'; did you mean 'grid size'?\n"
      "lumvera-run: spec.txt: line 9: ray density: '-5' is out of range (more than 0)\n"
      "lumvera-run: Lumvera is not started; docs/specification-file.md describes every "
      "directive\n");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(LeftInTmp().empty());
}

// A thousands separator or a decimal comma is read by Lumvera as two numbers: a density of
// 100 and black leaves, with exit status 0. The run stops before Lumvera starts instead.
TEST_F(LumveraRunTest, NumbersLumveraWouldReadOtherwiseStopTheRun) {
  WriteFile("spec.txt", BOX + "ray density: 100,000\nleaf material (top): 0,08 0 0,06 0 1,4\n");
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  const ProgramResult r = Run("spec.txt good.obj");
  EXPECT_EQ(r.status, 1);
  const std::string advice =
      ", since a comma separates numbers for it; write numbers without thousands separators "
      "and decimals with a point (100000, 0.08)\n";
  const std::string density =
      "lumvera-run: spec.txt: line 8: ray density: Lumvera reads '100,000' as 100 and ignores "
      "'000'";
  const std::string leaf =
      "lumvera-run: spec.txt: line 9: leaf material (top): Lumvera reads '0,08 0 0,06 0 1,4' as "
      "0 8 0 0 6 and ignores '0 1 4'";
  EXPECT_EQ(r.err, density + advice + leaf + advice +
                       "lumvera-run: Lumvera is not started; docs/specification-file.md describes "
                       "every directive\n");
  EXPECT_EQ(r.out, "");
}

// A light source written the wrong way round would light the canopy from below.
TEST_F(LumveraRunTest, ALightSourceBelowTheHorizonStopsTheRun) {
  WriteFile("spec.txt", BOX + "light source: 0 -1 0 1\n");
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  const ProgramResult r = Run("spec.txt good.obj");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "lumvera-run: spec.txt: line 8: light source: the direction 0 -1 0 (from the scene "
            "towards the light) points below the horizon, so its light comes from below the "
            "ground and travels upwards; give the direction towards the light, as 0 1 0 for a "
            "sun straight above\n"
            "lumvera-run: Lumvera is not started; docs/specification-file.md describes every "
            "directive\n");
}

// A light source's vector need not be of unit length: the field traces its unit vector,
// and every figure of the run (the table's relative light, the summary's height of the
// source) is that of the unit vector, whatever the length written.
TEST_F(LumveraRunTest, ALightSourceOfAnyLengthGivesTheFiguresOfItsUnitVector) {
  int v = 0;
  WriteFile("leaf.obj", Rectangle("leaf", -0.5f, -0.5f, 0.5f, 0.5f, 0, v));
  std::string tables[2], summaries[2];
  const char* sources[2] = {"light source: 1 1 0 1\n", "light source: 3 3 0 1\n"};
  for (int i = 0; i < 2; ++i) {
    WriteFile("spec.txt", BOX + sources[i]);
    const ProgramResult r = Run("--quiet --csv table.csv spec.txt leaf.obj");
    ASSERT_EQ(r.status, 0) << r.err;
    tables[i] = ReadFile("table.csv");
    summaries[i] = r.out;
  }
  EXPECT_EQ(tables[0], tables[1]);
  EXPECT_EQ(summaries[0], summaries[1]);
  EXPECT_NE(summaries[0].find("a light source 45\xC2\xB0 above the horizon"), std::string::npos)
      << summaries[0];
  // An unshaded black leaf absorbs what the unshaded reference does: relative 1, within
  // the Poisson noise of the sqrt(2000 sin 45) rays that reach it.
  const double relative = std::stod(ReadCsv("table.csv").at("leaf")[3]);
  EXPECT_NEAR(relative, 1.0, 4 / std::sqrt(2000 * std::sqrt(0.5)));
}

// A z-up scene with --up z is lit as the same scene written y up; a name given to two
// objects makes one organ of them, and the run says so.
TEST_F(LumveraRunTest, AZUpSceneIsTurnedAndRepeatedNamesFormOneOrgan) {
  WriteFile("spec.txt", BOX);
  // The black square of 2.25 under vertical light, in two halves named alike, at height 0.5.
  WriteFile("z_up.obj",
            "v -0.5 -0.75 0.5\nv 1 -0.75 0.5\nv 1 0.75 0.5\nv -0.5 0.75 0.5\n"
            "o square\nf 1 2 3\no other\no square\nf 1 3 4\n");
  const ProgramResult r = Run("--up z --csv table.csv spec.txt z_up.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("lumvera-run: z_up.obj gives the name square to several objects or "
                       "groups; the faces of each name form one organ\n"),
            std::string::npos)
      << r.err;
  CsvRows csv = ReadCsv("table.csv");
  EXPECT_NEAR(std::stod(csv["square"][1]), 2.25, 4 * Sigma(16, 2.25 / 16)) << "lit from above";
  EXPECT_EQ(csv.count("other"), 0u) << "an object without faces is no organ";
}

// A leaf that reaches out of the domain would get light only on its part inside, with
// exit status 0. The run stops instead, and the domain it suggests lights the whole leaf.
TEST_F(LumveraRunTest, OrganOutsideTheDomainStopsTheRunWithADomainThatHoldsIt) {
  WriteFile("spec.txt", BOX);
  int v = 0;
  std::string scene = Rectangle("inside", 0, 0, 1, 1, 0.5f, v);
  scene += Rectangle("outside", 1, 0, 3, 1, 0.5f, v);
  WriteFile("two.obj", scene);
  ProgramResult r = Run("--csv table.csv spec.txt two.obj");
  EXPECT_EQ(r.status, 1);
  const std::string suggestion = "domain size: 5.06x4x4 and position: -2 -2 -2";
  EXPECT_EQ(r.err, "lumvera-run: organ 'outside' sticks out of the domain at (3, 0.5, 1); " +
                       suggestion + " would hold everything\n");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(LeftInTmp().empty());

  WriteFile("spec.txt", BOX + "domain size: 5.06x4x4\nposition: -2 -2 -2\n");
  r = Run("--csv table.csv spec.txt two.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("sticks out"), std::string::npos) << r.err;
  EXPECT_NEAR(std::stod(ReadCsv("table.csv")["outside"][1]), 2.0,
              4 * Sigma(5.06 * 4, 2.0 / (5.06 * 4)));
}

// In a periodic canopy a leaf across a side is cut there and wrapped into the domain,
// in-process; the field program does not wrap, so a run through it stops and says so.
TEST_F(LumveraRunTest, APeriodicCanopyWrapsALeafAcrossItsSidesInProcess) {
  WriteFile("spec.txt", BOX + "periodic canopy: on\n");
  int v = 0;
  WriteFile("across.obj", Rectangle("across", 1, 0, 3, 1, 0.5f, v));
  ProgramResult r = Run("--csv table.csv spec.txt across.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("2 triangles crossed or lay beyond the sides of the periodic canopy's "
                       "domain and were cut at its sides and wrapped into it"),
            std::string::npos)
      << r.err;
  EXPECT_NEAR(std::stod(ReadCsv("table.csv")["across"][1]), 2.0, 4 * Sigma(16, 2.0 / 16));

  r = Run("--field --csv table.csv spec.txt across.obj");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "lumvera-run: organ 'across' sticks out of the domain at (3, 0.5, 1); the field "
            "program does not cut faces at a periodic canopy's sides as lumvera-run does when "
            "it lights in-process\n");
}

TEST_F(LumveraRunTest, ObstacleOutsideTheDomainStopsTheRun) {
  WriteFile("roof.txt", "polygon -3 1.5 -2  2 1.5 -2  2 1.5 2  -3 1.5 2\n");
  WriteFile("spec.txt", BOX + "obstacles: roof.txt\n");
  int v = 0;
  WriteFile("leaf.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  const ProgramResult r = Run("spec.txt leaf.obj");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "lumvera-run: obstacle 1 of roof.txt sticks out of the domain at (-3, 1.5, -2); "
            "domain size: 5.2x4x4.2 and position: -3.1 -2 -2.1 would hold everything\n");
}

// Without a domain the tool chooses one around the scene and says so; comment lines
// and empty lines never reach Lumvera, which would report each as unknown.
TEST_F(LumveraRunTest, DomainAroundTheSceneWhenTheFileGivesNone) {
  WriteFile("spec.txt", std::string("# black leaves under vertical light\n\nseed: 5\n") +
                            "ray density: 2000\n  # no domain: lumvera-run chooses it\n" +
                            BLACK_LEAVES);
  int v = 0;
  WriteFile("square.obj", Rectangle("square", -0.5f, -0.75f, 1.0f, 0.75f, 0.5f, v));  // A = 2.25
  const ProgramResult r = Run("--csv table.csv spec.txt square.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("lumvera-run: the specification file gives no domain; around square.obj "
                       "lumvera-run uses domain size: 1.56x0.06x1.56, position: -0.53 0.47 -0.78 "
                       "and grid size: 6x1x6\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("unknown directive"), std::string::npos) << r.err;
  // Not a warning: --quiet keeps it back.
  const ProgramResult quiet = Run("--quiet --csv table.csv spec.txt square.obj");
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_NEAR(std::stod(ReadCsv("table.csv")["square"][1]), 2.25,
              4 * Sigma(1.56 * 1.56, 2.25 / (1.56 * 1.56)));
}

TEST_F(LumveraRunTest, FieldThatEndsMidStepMakesTheToolFailWithoutHanging) {
  WriteFile("spec.txt", BOX);
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  const ProgramResult r = Run(std::string("--lumvera '") + RUN_DYING_FIELD + "' spec.txt good.obj");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("lumvera-run: the field program ended during step 1 without answering\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(LeftInTmp().empty()) << "the private directory is removed after a failure too";
}

// A request to terminate while the field works on a step: the tool stops the
// field, removes its private directory and ends with the signal's status.
TEST_F(LumveraRunTest, TerminationStopsTheFieldAndRemovesThePrivateDirectory) {
  WriteFile("spec.txt", BOX);
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  setenv("RUN_DYING_FIELD_HANG", "1", 1);
  const ProgramResult r = Run(std::string("--lumvera '") + RUN_DYING_FIELD +
                              "' spec.txt good.obj & tool=$!; "
                              "until grep -q waiting err.txt 2>/dev/null; do sleep 0.05; done; "
                              "kill -TERM $tool; wait $tool");
  unsetenv("RUN_DYING_FIELD_HANG");
  EXPECT_EQ(r.status, 128 + 15) << r.err;
  EXPECT_NE(r.err.find("lumvera-run: interrupted; the field program is stopped and the working "
                       "directory removed\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(LeftInTmp().empty());
}

// A field that stays alive but never answers: with --timeout the tool stops it
// and fails instead of waiting for ever.
TEST_F(LumveraRunTest, StepLimitStopsAFieldThatNeverAnswers) {
  WriteFile("spec.txt", BOX);
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  setenv("RUN_DYING_FIELD_HANG", "1", 1);
  const ProgramResult r =
      Run(std::string("--timeout 1 --lumvera '") + RUN_DYING_FIELD + "' spec.txt good.obj");
  unsetenv("RUN_DYING_FIELD_HANG");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("lumvera-run: the field program did not finish step 1 within 1 s and was "
                       "stopped\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(LeftInTmp().empty());
}

TEST_F(LumveraRunTest, KeepSaysWhereTheWorkingDirectoryIsAndStepsRepeat) {
  WriteFile("spec.txt", BOX + "remove objects: off\n");
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  const ProgramResult r = Run("--keep --steps 3 spec.txt good.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* step : {"step 1: 1 organs", "step 2: 1 organs", "step 3: 1 organs"})
    EXPECT_NE(r.err.find(step), std::string::npos) << r.err;
  const std::vector<std::string> left = LeftInTmp();
  ASSERT_EQ(left.size(), 1u);
  const fs::path kept = directory_ / "tmp" / left[0];
  EXPECT_NE(r.err.find("lumvera-run: working directory kept: " + kept.string() + "\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(kept / "lumvera-run.e"));
  EXPECT_TRUE(fs::exists(kept / "specification.txt"));
  // Nothing of the run lands in the user's directory.
  for (const auto& entry : fs::directory_iterator(directory_))
    EXPECT_EQ(entry.path().filename().string().rfind(".to_field", 0), std::string::npos);
}

TEST_F(LumveraRunTest, TwoRunsAtOnceDoNotCollide) {
  WriteFile("spec.txt", BOX);
  int v = 0;
  WriteFile("a.obj", Rectangle("a", 0, 0, 1, 1, 0, v));
  v = 0;
  WriteFile("b.obj", Rectangle("b", -1, -1, 1, 1, 0, v));
  const ProgramResult r =
      Run("--csv a.csv spec.txt a.obj > a.txt 2>&1 & "
          "'" +
          std::string(LUMVERA_RUN_PROGRAM) +
          "' --csv b.csv spec.txt b.obj > b.txt 2>&1; "
          "b=$?; wait $!; a=$?; exit $((a * 16 + b))");
  ASSERT_EQ(r.status, 0) << ReadFile("a.txt") << ReadFile("b.txt");
  EXPECT_NEAR(std::stod(ReadCsv("a.csv")["a"][1]), 1.0, 4 * Sigma(16, 1.0 / 16));
  EXPECT_NEAR(std::stod(ReadCsv("b.csv")["b"][1]), 4.0, 4 * Sigma(16, 4.0 / 16));
}

// The picture parses as XML and holds one path per face.
TEST_F(LumveraRunTest, PictureIsWellFormedXmlWithOnePathPerFace) {
  if (std::system("python3 -c 'import xml.etree.ElementTree' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is needed to parse the picture";
  WriteFile("spec.txt", BOX);
  int v = 0;
  std::string scene = Rectangle("leaf & stem <1>", 0, 0, 1, 1, 1, v);
  scene += Rectangle("floor", 0, 0, 2, 1, 0, v);
  scene += "f 1 2 3\n";
  WriteFile("two.obj", scene);
  const ProgramResult r = Run("--svg 'a picture.svg' --view 30,45 spec.txt two.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  WriteFile("count.py",
            "import sys, xml.etree.ElementTree as E\n"
            "ns = '{http://www.w3.org/2000/svg}'\n"
            "root = E.parse(sys.argv[1]).getroot()\n"
            "faces = [g for g in root.iter(ns + 'g') if g.get('id') == 'faces'][0]\n"
            "print(len(faces.findall(ns + 'path')), len(list(faces)))\n");
  ASSERT_EQ(std::system(("cd '" + directory_.string() +
                         "' && python3 count.py 'a picture.svg' > count.txt 2>&1")
                            .c_str()),
            0)
      << ReadFile("count.txt");
  EXPECT_EQ(ReadFile("count.txt"), "3 3\n");
}

// An unshaded horizontal black leaf is the unit of "relative" under every light: it
// absorbs 1 per unit area under vertical rays, cos(60 degrees) under a sun 30 degrees
// high and the sky's mean cosine under the example's overcast sky.
TEST_F(LumveraRunTest, RelativeLightIsOneForAnUnshadedBlackLeafUnderEveryLight) {
  fs::copy_file(fs::path(LUMVERA_SOURCE_DIR) / "examples" / "sky.txt", directory_ / "sky.txt");
  const std::string box =
      "domain size: 4x4x4\nposition: -2 -2 -2\ngrid size: 4x4x4\nseed: 5\n"
      "ray density: 20000\n" +
      std::string(BLACK_LEAVES);
  struct Case {
    const char* light;
    const char* spec;
    double absolute;
    const char* summary;
  };
  const Case cases[] = {
      {"vertical", "", 1,
       "an unshaded horizontal black leaf absorbs 1 per unit area under vertical light from "
       "above\n"},
      {"sun", "light source: 0.866025 0.5 0 1\n", 0.5,
       "an unshaded horizontal black leaf absorbs 0.5 per unit area under a light source "
       "30\xC2\xB0 above the horizon\n"},
      {"sky", "sky file: sky.txt\n", 0.5831,
       "an unshaded horizontal black leaf absorbs 0.5831 per unit area under the sky of sky.txt\n"},
  };
  int v = 0;
  WriteFile("leaf.obj", Rectangle("leaf", -0.5f, -0.5f, 0.5f, 0.5f, 0, v));
  for (const Case& c : cases) {
    WriteFile("spec.txt", box + c.spec);
    const ProgramResult r = Run("--quiet --csv table.csv spec.txt leaf.obj");
    ASSERT_EQ(r.status, 0) << c.light << r.err;
    const std::vector<std::string> row = ReadCsv("table.csv")["leaf"];
    ASSERT_EQ(row.size(), 5u) << c.light;
    // About 10 000 rays hit the leaf: 1 % of Monte Carlo error, 4 % allowed.
    EXPECT_NEAR(std::stod(row[2]), c.absolute, 0.04 * c.absolute) << c.light;
    EXPECT_NEAR(std::stod(row[3]), 1, 0.04) << c.light;
    EXPECT_NE(r.out.find(c.summary), std::string::npos) << c.light << "\n" << r.out;
  }
}

// Every organ's noise is estimated; the tiny leaves that no ray found are named in one
// warning with the density that would light them well enough.
TEST_F(LumveraRunTest, NoiseIsEstimatedAndOrgansWithTooFewRaysAreNamedOnce) {
  WriteFile("spec.txt", BOX);
  int v = 0;
  std::string scene = Rectangle("big", -0.5f, -0.5f, 0.5f, 0.5f, 0, v);
  for (int i = 1; i <= 3; ++i)
    scene += Rectangle("tiny" + std::to_string(i), 1.5f, 0.1f * i, 1.501f, 0.1f * i + 0.001f, 0, v);
  WriteFile("leaves.obj", scene);
  const ProgramResult r = Run("--csv table.csv spec.txt leaves.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  CsvRows csv = ReadCsv("table.csv");
  ASSERT_EQ(csv["big"].size(), 5u);
  ASSERT_EQ(csv["tiny1"].size(), 5u);
  // About 2000 rays: a standard error of 1 / sqrt(2000).
  EXPECT_EQ(csv["big"][4], "2.2");
  EXPECT_EQ(csv["tiny1"][1], "0");
  EXPECT_EQ(csv["tiny1"][4], "");
  const std::string warning =
      "lumvera-run: 3 organs got too few rays for a value to trust (noise above 20 %, or no light "
      "at all): tiny1, tiny2, tiny3; a ray density of at least 25000000 (now 2000) would "
      "bring them within 20 %\n";
  ASSERT_NE(r.err.find(warning), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("too few rays", r.err.find(warning) + warning.size()), std::string::npos)
      << r.err;
}

// Progress comes from Lumvera, which reports only when asked; with --progress 0 every
// report shows, and a step's last report always comes.
TEST_F(LumveraRunTest, ProgressShowsAsPlainLinesWhenStandardErrorIsNoTerminal) {
  WriteFile("spec.txt", BOX);
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  const ProgramResult r = Run("--progress 0 --steps 2 spec.txt good.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"lumvera-run: step 1: 2000 of 2000 rays (100%)\n",
                           "lumvera-run: step 2: 2000 of 2000 rays (100%)\n"})
    EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("progress:"), std::string::npos) << "Lumvera's own reports are taken out";
}

TEST_F(LumveraRunTest, ProgressIsABarRedrawnInPlaceOnATerminal) {
  if (std::system("script --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "util-linux's script is needed to give lumvera-run a terminal";
  WriteFile("spec.txt", BOX);
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  const ProgramResult r = RunShell("script -qec \"'" + std::string(LUMVERA_RUN_PROGRAM) +
                                   "' --progress 0 spec.txt good.obj\" /dev/null < /dev/null");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string bar =
      "\rlumvera-run: step 1: [########################] 100% 2000 of 2000 rays\033[K";
  const std::size_t drawn = r.out.find(bar);
  ASSERT_NE(drawn, std::string::npos) << r.out;
  // Taken off again before the step's line.
  EXPECT_NE(r.out.find("\r\033[Klumvera-run: step 1: 1 organs", drawn), std::string::npos) << r.out;
}

// A reader that goes away (lumvera-run ... 2>&1 | head -1) ends the run as Ctrl-C does:
// field stopped, private directory and semaphores removed, status 141.
TEST_F(LumveraRunTest, ABrokenPipeEndsTheRunAndLeavesNothingBehind) {
  WriteFile("spec.txt", BOX);
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  const std::string program = std::string("'") + LUMVERA_RUN_PROGRAM + "'";
  // Steps without end: only the closed pipe ends the run. The field's semaphores are
  // named after the key of lumvera-run's process.
  ProgramResult r =
      RunShell("(" + program +
               " --steps 1000000 spec.txt good.obj 2>&1 >/dev/null & "
               "echo $! > process.txt; wait $!; echo $? > status.txt) | head -1 > first.txt");
  EXPECT_EQ(ReadFile("status.txt"), "141\n") << ReadFile("first.txt");
  EXPECT_EQ(ReadFile("first.txt").find("lumvera-run"), 0u) << ReadFile("first.txt");
  EXPECT_TRUE(LeftInTmp().empty());
  const long process = std::stol(ReadFile("process.txt"));
  const std::string key = std::to_string((4 * process) & 0xFFFF);
  EXPECT_FALSE(fs::exists("/dev/shm/sem.a" + key)) << key;
  EXPECT_FALSE(fs::exists("/dev/shm/sem.b" + key)) << key;

  // A table with nobody to read it (a pipe whose reader has closed) ends the same way.
  r = RunShell("mkfifo closed && exec 4<>closed 5>closed 4<&- && " + program +
               " spec.txt good.obj >&5; echo $? > status.txt");
  EXPECT_EQ(ReadFile("status.txt"), "141\n");
  EXPECT_TRUE(LeftInTmp().empty());
}

// --quiet leaves the standard error stream to warnings and errors, the field's own
// ones among them, prefixed.
TEST_F(LumveraRunTest, QuietLeavesOnlyWarningsAndErrors) {
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", 0, 0, 1, 1, 0, v));
  WriteFile("spec.txt", BOX);
  ProgramResult r = Run("--quiet spec.txt good.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // A sky table of one row cannot be drawn from: Lumvera says so and shoots vertically.
  WriteFile("flat_sky.txt", "3\n0 1\n0.5 1\n1 1\n");
  WriteFile("spec.txt", BOX + "sky file: flat_sky.txt\n");
  r = Run("--quiet spec.txt good.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "lumvera-run: field: Lumvera - the sky table cannot be sampled: it needs at least two "
            "samples per row and two rows. No rays come from the sky.\n");
}

// The picture in a real renderer: round ticks on the user's scale, the obstacles under
// the leaf, the scale bar, the north arrow and the title with the light model.
TEST_F(LumveraRunTest, PictureRendersWithObstaclesScaleBarNorthArrowAndRoundTicks) {
  WriteFile("ground.txt",
            "polygon -2 -1 -2  -2 -1 2  2 -1 2  2 -1 -2\n"
            "polygon -1.5 -1 1.5  1.5 -1 1.5  1.5 0.5 1.5  -1.5 0.5 1.5\n");
  WriteFile("spec.txt", BOX + "obstacles: ground.txt\n");
  int v = 0;
  WriteFile("good.obj", Rectangle("leaf", -1, -1, 1, 1, 0, v));
  const ProgramResult r = Run("--quiet --scale 0,1 --view 0,60 --svg pic.svg spec.txt good.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = ReadFile("pic.svg");
  const std::size_t obstacles = svg.find("<g id=\"obstacles\"");
  const std::size_t faces = svg.find("<g id=\"faces\"");
  ASSERT_LT(obstacles, faces);
  std::size_t paths = 0;
  for (std::size_t at = svg.find("<path", obstacles); at < faces; at = svg.find("<path", at + 1))
    ++paths;
  EXPECT_EQ(paths, 2u);
  for (const char* label :
       {">0</text>", ">0.2</text>", ">0.4</text>", ">0.6</text>", ">0.8</text>", ">1</text>",
        " m</text>", "<g id=\"north-arrow\"", ">good.obj under vertical light from above, 20"})
    EXPECT_NE(svg.find(label), std::string::npos) << label;

  if (std::system("rsvg-convert --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) is needed to render the picture";
  ASSERT_EQ(std::system(("cd '" + directory_.string() +
                         "' && rsvg-convert pic.svg -o pic.png 2> render.txt")
                            .c_str()),
            0)
      << ReadFile("render.txt");
  EXPECT_EQ(ReadFile("render.txt"), "");
  // The PNG's size is the picture's.
  const std::string png = ReadFile("pic.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto big_endian = [&png](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  const std::size_t width_at = svg.find("width=\"") + 7;
  const std::size_t height_at = svg.find("height=\"") + 8;
  EXPECT_EQ(big_endian(16), std::stoi(svg.substr(width_at)));
  EXPECT_EQ(big_endian(20), std::stoi(svg.substr(height_at)));
}

}  // namespace

namespace {

// Rays from objects: each organ answers the sky its surface sees. Without a sky file
// every ray that leaves upwards sees 1, so an unshaded organ of any shape answers 1,
// its "absorbed per area" too, whatever its number of triangles.
TEST_F(LumveraRunTest, UnshadedOrgansOfAnyShapeAnswerTheOpenSkyUnderRaysFromObjects) {
  WriteFile("spec.txt", BOX + "rays from objects: yes\n");
  int v = 0;
  std::string scene = "o triangle\nv 0 0 0\nv 0 0 1\nv 1 0 1\nf 1 2 3\n";
  v = 3;
  scene += Rectangle("quad", -1.5f, -1.5f, -0.5f, -1.0f, 0, v);
  // Two quads side by side: (0.5..1, -1.5..-1) and (1..1.5, -1.5..-1).
  scene += Rectangle("strip", 0.5f, -1.5f, 1.0f, -1.0f, 0, v);
  scene += "v 1.5 0 -1.0\nv 1.5 0 -1.5\n";
  scene += "f " + std::to_string(v) + " " + std::to_string(v - 1) + " " + std::to_string(v + 1) +
           " " + std::to_string(v + 2) + "\n";
  WriteFile("shapes.obj", scene);
  const ProgramResult r = Run("--quiet --csv table.csv spec.txt shapes.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  CsvRows csv = ReadCsv("table.csv");
  for (const char* organ : {"triangle", "quad", "strip"}) {
    ASSERT_EQ(csv[organ].size(), 5u) << organ;
    EXPECT_EQ(csv[organ][1], "1") << organ;
    EXPECT_EQ(csv[organ][2], "1") << organ << ": absorbed per area";
  }
  EXPECT_EQ(csv["strip"][0], "0.5");
}

}  // namespace

namespace {

// The rows of a CSV file after its header, each split at its commas.
std::vector<std::vector<std::string>> CsvBody(const std::string& text, std::string& header) {
  std::istringstream in(text);
  std::getline(in, header);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    rows.emplace_back(1);
    for (char c : line) {
      if (c == ',') {
        rows.back().emplace_back();
      } else {
        rows.back().back() += c;
      }
    }
  }
  return rows;
}

// Renders an SVG file of the scratch directory with rsvg-convert into a PNG and checks
// that the PNG has the picture's size and holds more than a blank page would.
void ExpectRendered(const fs::path& directory, const std::string& svg_name,
                    const std::string& svg) {
  const fs::path png = directory / (svg_name + ".png");
  ASSERT_EQ(std::system(("rsvg-convert '" + (directory / svg_name).string() + "' -o '" +
                         png.string() + "' 2> '" + (directory / "render.txt").string() + "'")
                            .c_str()),
            0);
  std::ifstream in(png, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  auto big_endian = [&bytes](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) |
           (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) |
           static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_EQ(big_endian(16), std::stoi(svg.substr(svg.find("width=\"") + 7)));
  EXPECT_EQ(big_endian(20), std::stoi(svg.substr(svg.find("height=\"") + 8)));
  // A white page of this size compresses to a few hundred bytes; axes, text and colour
  // take several thousand.
  EXPECT_GT(bytes.size(), 8000u);
}

// Two level layers of black leaves in a periodic canopy under vertical rays: the upper
// (8 of the ground's 16) takes half the light, the lower (12) the 6 of its area that lie
// in the open. The profile's areas are exact, its light the table's spread over the
// layers, within its error of the known shares, and Beer's law is that of k = 1.
TEST_F(LumveraRunTest, TheProfileByHeightOfTwoLayersOfLeaves) {
  WriteFile("spec.txt", BOX + "periodic canopy: on\n");
  int v = 0;
  std::string scene = Rectangle("upper", -2, -2, 0, 2, 1, v);
  scene += Rectangle("lower", -1.5f, -2, 1.5f, 2, -1, v);
  WriteFile("layers.obj", scene);
  ProgramResult r =
      Run("--quiet --csv table.csv --profile profile.svg --profile-csv profile.csv --layers 4 "
          "spec.txt layers.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  CsvRows table = ReadCsv("table.csv");
  std::string header;
  const auto rows = CsvBody(ReadFile("profile.csv"), header);
  EXPECT_EQ(header,
            "bottom (m),top (m),leaf area (m\xc2\xb2),LAI,absorbed (share of the light on the "
            "ground),absorbed error,Beer's law");
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::vector<std::string>> bounds = {{"-1", "-0.5", "12", "0.75"},
                                                        {"-0.5", "0", "0", "0"},
                                                        {"0", "0.5", "0", "0"},
                                                        {"0.5", "1", "8", "0.5"}};
  for (std::size_t l = 0; l < 4; ++l) {
    ASSERT_EQ(rows[l].size(), 7u) << l;
    EXPECT_EQ(std::vector<std::string>(rows[l].begin(), rows[l].begin() + 4), bounds[l]) << l;
  }
  // The table's relative light (its absorbed per area, the unshaded leaf absorbing 1) over
  // the ground's 16, to the CSV's six digits.
  const double upper = std::stod(table["upper"][2]) * 8 / 16;
  const double lower = std::stod(table["lower"][2]) * 12 / 16;
  EXPECT_NEAR(std::stod(rows[3][4]), upper, 1e-5 * upper);
  EXPECT_NEAR(std::stod(rows[0][4]), lower, 1e-5 * lower);
  EXPECT_EQ(rows[1][4], "0");
  EXPECT_EQ(rows[2][4], "0");
  // The error is the organ's noise, and the light within it of what it must be.
  const double upper_error = std::stod(rows[3][5]), lower_error = std::stod(rows[0][5]);
  // (the table's noise has two decimals)
  EXPECT_NEAR(upper_error, std::stod(table["upper"][4]) / 100 * upper, 0.005 / 100 * upper);
  EXPECT_NEAR(upper, 0.5, 4 * upper_error);
  EXPECT_NEAR(lower, 0.375, 4 * lower_error);
  // Level leaves: G = 1, so k = 1 over LAI 0.5 and then 0.75.
  EXPECT_NEAR(std::stod(rows[3][6]), 1 - std::exp(-0.5), 1e-5);
  EXPECT_NEAR(std::stod(rows[0][6]), std::exp(-0.5) - std::exp(-1.25), 1e-5);
  EXPECT_EQ(rows[1][6], "0");

  const std::string svg = ReadFile("profile.svg");
  for (const char* part :
       {"<path id=\"beer-law\"", "stroke-dasharray=\"6 4\"", "<path id=\"error-band\"",
        ">height (m)</text>", ">leaf area per layer (m\xc2\xb2)</text>",
        ">Beer's law, k = 1</text>", "<g id=\"legend\">"})
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  if (std::system("rsvg-convert --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) is needed to render the picture";
  ExpectRendered(directory_, "profile.svg", svg);

  // Not periodic: no Beer's law, in the picture or the CSV file.
  WriteFile("spec.txt", BOX);
  r = Run("--quiet --profile profile.svg --profile-csv profile.csv --layers 4 spec.txt layers.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& row : CsvBody(ReadFile("profile.csv"), header)) EXPECT_EQ(row.back(), "");
  EXPECT_EQ(ReadFile("profile.svg").find("beer-law"), std::string::npos);
}

// A title that names a very long file breaks into lines that the rendered picture holds.
TEST_F(LumveraRunTest, APictureOfALongFileNameKeepsItsTitleInside) {
  WriteFile("spec.txt", BOX);
  int v = 0;
  const std::string name =
      "a_canopy_whose_file_name_goes_on_and_on_" + std::string(120, 'x') + ".obj";
  WriteFile(name, Rectangle("leaf", -1, -1, 1, 1, 0, v));
  const ProgramResult r = Run("--quiet --svg pic.svg spec.txt " + name);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = ReadFile("pic.svg");
  const double width = std::stod(svg.substr(svg.find("width=\"") + 7));
  std::size_t lines = 0;
  for (std::size_t at = svg.find("font-size=\"14\">"); at != std::string::npos;
       at = svg.find("font-size=\"14\">", at + 1)) {
    ++lines;
    const std::string text = svg.substr(at + 15, svg.find("</text>", at) - at - 15);
    // At most 0.68 em of 14 units for these letters and digits, wider 1.05 for 'm' and 'w'.
    double estimate = 0;
    for (char c : text) estimate += (c == 'm' || c == 'w') ? 14.7 : 9.52;
    EXPECT_LE(10 + estimate, width) << text;
  }
  EXPECT_GE(lines, 2u);
  if (std::system("rsvg-convert --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) is needed to render the picture";
  ExpectRendered(directory_, "pic.svg", svg);
}

}  // namespace

}  // namespace lumvera
