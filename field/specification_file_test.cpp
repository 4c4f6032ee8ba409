// Tests of the specification file: each directive's effect on the settings,
// the corrections of bad values, and the messages, compared exactly.
#include "field/specification_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "light/query_list.h"
#include "light/random.h"
#include "light/test_light_scene.h"
#include "model/settings.h"
#include "specification/directive_table.h"
#include "tests/reference/cell_chains.h"

namespace lumvera {

namespace {

// Writes the text to a new file in the test temporary directory and returns its path; a running
// number and the current test's name make each call's file its own, so a test that writes two
// files does not overwrite the first.
std::string WriteSpecification(const std::string& text) {
  static int serial = 0;
  const std::string path = testing::TempDir() + "spec_" + std::to_string(++serial) + "_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  std::FILE* file = std::fopen(path.c_str(), "w");
  EXPECT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  std::fclose(file);
  return path;
}

// Reads the text as a specification file into the scene and returns what the
// scene said meanwhile.
std::string ReadSpecificationText(LightScene& scene, const std::string& text) {
  std::string path = WriteSpecification(text);
  // The scene's messages go to this log only while the file is read.
  MessageLog log;
  scene.messages = LogTo(log);
  EXPECT_TRUE(ReadSpecificationFile(scene, path.c_str()).ok());
  // Set back before returning, so the scene keeps no sink that refers to the local log once it is
  // gone.
  scene.messages = nullptr;
  std::remove(path.c_str());  // read whole: nothing is left in the temporary directory
  return LogText(log);
}

// The line repeated times over, for the cases that fill the light source and material tables past
// their limits.
std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// One file text, the exact messages expected, and a check of the scene after the text is read.
struct DirectiveCase {
  const char* title;
  std::string text;
  const char* messages;  // everything the scene said; null: not compared
  // Runs after every read, whether or not the messages were compared.
  std::function<void(const LightScene& scene)> check;
};

TEST(SpecificationFile, DirectivesSetTheirSettings) {
  LightScene scene;
  // All cases are read in order into one scene, which relies on each read first putting the
  // settings back to their defaults. The one-line cases fix exact results: verbose 258 keeps 258 -
  // 256 = 2, "material parameter: 1" is stored as 0, 0 or -3 runs become 1, and a blank before the
  // colon makes the directive unknown and leaves the default domain size 2.
  const DirectiveCase cases[] = {
      {"domain size with x", "domain size:\t10x20x5\n", "",
       [](const LightScene& scene) {
         EXPECT_EQ(scene.grid.domain_size[0], 10.0f);
         EXPECT_EQ(scene.grid.domain_size[1], 20.0f);
         EXPECT_EQ(scene.grid.domain_size[2], 5.0f);
       }},
      {"position with commas", "position: -5, -6.5;0\n", "",
       [](const LightScene& scene) {
         EXPECT_EQ(scene.grid.position[0], -5.0f);
         EXPECT_EQ(scene.grid.position[1], -6.5f);
         EXPECT_EQ(scene.grid.position[2], 0.0f);
       }},
      {"position cut short keeps the rest", "position: 3\n", "",
       [](const LightScene& scene) {
         // Only the first of three numbers is given: the other axes keep their default position of
         // -1.
         EXPECT_EQ(scene.grid.position[0], 3.0f);
         EXPECT_EQ(scene.grid.position[1], -1.0f);
         EXPECT_EQ(scene.grid.position[2], -1.0f);
       }},
      {"grid size", "grid size: 4x5x6\n", "",
       [](const LightScene& scene) {
         EXPECT_EQ(scene.grid.grid_size[0], 4);
         EXPECT_EQ(scene.grid.grid_size[1], 5);
         EXPECT_EQ(scene.grid.grid_size[2], 6);
         // The third stride is the cell count of one layer, 4 × 5 = 20.
         EXPECT_EQ(scene.grid.strides[2], 20);
       }},
      {"grid size with a zero", "grid size: 10x0x10\n",
       "Lumvera - wrong size of the grid! Size 1x1x1 used.\n",
       [](const LightScene& scene) {
         // A zero on any axis sets the whole grid to 1x1x1, with one message.
         EXPECT_EQ(scene.grid.grid_size[0], 1);
         EXPECT_EQ(scene.grid.grid_size[1], 1);
         EXPECT_EQ(scene.grid.grid_size[2], 1);
       }},
      {"grid size with one number keeps the others", "grid size: 7\n", "",
       [](const LightScene& scene) {
         // One number sets the x size; y and z keep their default 1 and no message follows.
         EXPECT_EQ(scene.grid.grid_size[0], 7);
         EXPECT_EQ(scene.grid.grid_size[1], 1);
         EXPECT_EQ(scene.grid.grid_size[2], 1);
       }},
      {"grid size with a lone zero", "grid size: 4x4x4\ngrid size: 0\n",
       "Lumvera - wrong size of the grid! Size 1x1x1 used.\n",
       [](const LightScene& scene) {
         // The second directive sets x to 0 while y and z are still 4 from the first; the zero
         // turns all three back to 1.
         EXPECT_EQ(scene.grid.grid_size[0], 1);
         EXPECT_EQ(scene.grid.grid_size[1], 1);
         EXPECT_EQ(scene.grid.grid_size[2], 1);
       }},
      {"grid size negative", "grid size: -2 -3 3\n",
       "Lumvera - wrong size of the grid! Size 1x1x1 used.\n",
       [](const LightScene& scene) {
         // Negative sizes are refused too, and the product shows all three were reset; the next
         // case, 2000 on each axis, is 8,000,000,000 cells and is refused the same way.
         EXPECT_EQ(scene.grid.grid_size[0] * scene.grid.grid_size[1] * scene.grid.grid_size[2], 1);
       }},
      {"grid size beyond any cell index", "grid size: 2000x2000x2000\n",
       "Lumvera - wrong size of the grid! Size 1x1x1 used.\n",
       [](const LightScene& scene) { EXPECT_EQ(scene.grid.grid_size[0], 1); }},
      {"verbose kept in 8 bits", "verbose: 258\n", nullptr,
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.verbose, 2); }},
      {"maximum depth and ray density", "maximum depth: -1\nray density: 1000.5\n", "",
       [](const LightScene& scene) {
         // A depth of -1 is kept as written, with no message, and the density keeps its fraction.
         EXPECT_EQ(scene.settings.maximum_depth, -1);
         EXPECT_EQ(scene.settings.ray_density, 1000.5f);
       }},
      {"Russian roulette", "Russian roulette: 0.1, 0.5\n", "",
       [](const LightScene& scene) {
         // The two numbers, separated by a comma, set the threshold and then the kill probability.
         EXPECT_EQ(scene.settings.roulette_threshold, 0.1f);
         EXPECT_EQ(scene.settings.roulette_kill_probability, 0.5f);
       }},
      {"Russian roulette without kill probability", "Russian roulette: 0.2\n", "",
       [](const LightScene& scene) {
         // With one number the kill probability keeps its default 0.7.
         EXPECT_EQ(scene.settings.roulette_threshold, 0.2f);
         EXPECT_EQ(scene.settings.roulette_kill_probability, 0.7f);
       }},
      {"reflectance models", "reflectance model: blinn\n", "",
       [](const LightScene& scene) {
         EXPECT_EQ(scene.settings.reflectance_model, REFLECTANCE_BLINN);
       }},
      {"reflectance model words are case-sensitive",
       "reflectance model: phong\nreflectance model: Blinn\n", "",
       [](const LightScene& scene) {
         // The reader takes "phong" but not "Blinn": the capitalised word changes nothing and
         // prints nothing, so phong stays.
         EXPECT_EQ(scene.settings.reflectance_model, REFLECTANCE_PHONG);
       }},
      {"remove objects yes leaves it on", "remove objects: yes\n", "",
       [](const LightScene& scene) { EXPECT_TRUE(scene.settings.remove_objects); }},
      {"remove objects no", "remove objects: no\n", "",
       [](const LightScene& scene) { EXPECT_FALSE(scene.settings.remove_objects); }},
      {"periodic canopy off leaves it off", "periodic canopy: off\n", "",
       [](const LightScene& scene) { EXPECT_FALSE(scene.settings.periodic_canopy); }},
      {"periodic canopy on", "periodic canopy: on\n", "",
       [](const LightScene& scene) { EXPECT_TRUE(scene.settings.periodic_canopy); }},
      {"rays from objects on and 2", "rays from objects: on 2\n", "",
       [](const LightScene& scene) {
         // With "on 2" the mode stays off, yet the 2 is read as the default emission exponent; the
         // next case shows that "yes" turns the mode on and leaves the exponent at 0.
         EXPECT_FALSE(scene.settings.rays_from_objects);
         EXPECT_EQ(scene.settings.default_emission_exponent, 2.0f);
       }},
      {"rays from objects yes", "rays from objects: yes\n", "",
       [](const LightScene& scene) {
         EXPECT_TRUE(scene.settings.rays_from_objects);
         EXPECT_EQ(scene.settings.default_emission_exponent, 0.0f);
       }},
      {"switch words", "one ray per spectrum: yes\nstratified sampling: on\nno direct light: yes\n",
       "",
       [](const LightScene& scene) {
         // Here "yes" and "on" both turn their switches on.
         EXPECT_TRUE(scene.settings.one_ray_per_spectrum);
         EXPECT_TRUE(scene.settings.stratified_sampling);
         EXPECT_TRUE(scene.settings.no_direct_light);
       }},
      {"switch words that do nothing", "one ray per spectrum: on\nstratified sampling: 1\n", "",
       [](const LightScene& scene) {
         // "on" leaves one ray per spectrum off and "1" leaves stratified sampling off, so the
         // words a switch takes differ from one switch to another.
         EXPECT_FALSE(scene.settings.one_ray_per_spectrum);
         EXPECT_FALSE(scene.settings.stratified_sampling);
       }},
      {"number of runs 0", "number of runs: 0\n", "",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.number_of_runs, 1); }},
      {"number of runs -3", "number of runs: -3\n", "",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.number_of_runs, 1); }},
      {"number of runs 4", "number of runs: 4\n", "",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.number_of_runs, 4); }},
      {"version", "version: 2.5\n", "",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.version, 2.5f); }},
      {"material parameter counts from 1", "material parameter: 1\n", "",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.material_parameter, 0); }},
      {"blank before the colon", "domain size : 3x3x3\n",
       "Lumvera - unknown directive domain size  in the specification file.\n",
       [](const LightScene& scene) { EXPECT_EQ(scene.grid.domain_size[0], 2.0f); }},
      {"a comment is no comment", "# light\n",
       "Lumvera - unknown directive # light\n in the specification file.\n",
       [](const LightScene&) {}},
      {"an empty line", "\nversion: 2\n",
       "Lumvera - unknown directive \n in the specification file.\n", [](const LightScene&) {}},
      {"a line of tabs and colons is passed over", "\t::\t\nversion: 3\n", "",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.version, 3.0f); }},
      {"tabs and colons as the last line", "version: 4\n\t:", "",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.version, 4.0f); }},
      {"a long line is read in pieces", std::string(254, '\t') + "version: 3\n", "",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.version, 3.0f); }},
      {"CR LF line ends", "ray density: 250\r\nmaximum depth: 5\r\n", "",
       [](const LightScene& scene) {
         // A carriage return before the line feed does not spoil the number; the two cases after
         // this show that an argument that is no number gives 0, while a missing argument leaves
         // the default depth 3.
         EXPECT_EQ(scene.settings.ray_density, 250.0f);
         EXPECT_EQ(scene.settings.maximum_depth, 5);
       }},
      {"no number converts to 0", "maximum depth: deep\n", "",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.maximum_depth, 0); }},
      {"missing argument changes nothing", "maximum depth:\n", "",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.maximum_depth, 3); }},
      {"spectrum samples above 5", "spectrum samples: 9\n",
       "Lumvera - spectrum samples must be from 1 to 5! 5 used.\n",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.spectrum_samples, 5); }},
      {"spectrum samples below 1", "spectrum samples: 0\n",
       "Lumvera - spectrum samples must be from 1 to 5! 1 used.\n",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.spectrum_samples, 1); }},
      {"source spectrum with two samples", "spectrum samples: 2\nsource spectrum: 660 1 730 0.5\n",
       "",
       [](const LightScene& scene) {
         // With two samples set first, both pairs of wavelength and intensity are read.
         EXPECT_EQ(scene.settings.source_spectrum[0].wavelength, 660.0f);
         EXPECT_EQ(scene.settings.source_spectrum[0].intensity, 1.0f);
         EXPECT_EQ(scene.settings.source_spectrum[1].wavelength, 730.0f);
         EXPECT_EQ(scene.settings.source_spectrum[1].intensity, 0.5f);
       }},
      {"source spectrum with one sample", "source spectrum: 500 2 730 0.5\n", "",
       [](const LightScene& scene) {
         // At the default of one sample only the first pair is read; the second slot keeps the
         // default 660 and 1.
         EXPECT_EQ(scene.settings.source_spectrum[0].wavelength, 500.0f);
         EXPECT_EQ(scene.settings.source_spectrum[0].intensity, 2.0f);
         EXPECT_EQ(scene.settings.source_spectrum[1].wavelength, 660.0f);
         EXPECT_EQ(scene.settings.source_spectrum[1].intensity, 1.0f);
       }},
      {"light source without intensity", "light source: 0 1 0\n", "",
       [](const LightScene& scene) { EXPECT_EQ(scene.settings.light_source_count, 0); }},
      {"light source intensity read with x", "light source: 0 1 0 x2\n", "",
       [](const LightScene& scene) {
         // No zero-sum message is expected, so "x2" was read as a nonzero intensity, and a lone
         // source gets the whole share, 1; three numbers alone, as in the case before, add no
         // source.
         EXPECT_EQ(scene.settings.light_source_count, 1);
         EXPECT_EQ(scene.settings.light_sources[0].weight, 1.0f);
       }},
      {"51 light sources", Repeat("light source: 0 1 0 1\n", 51),
       "Lumvera - too many light sources. Ignored.\n",
       [](const LightScene& scene) {
         // The table holds 50 sources; the 51st is refused with one message, and the 50 equal
         // intensities share out as 1/50 each.
         EXPECT_EQ(scene.settings.light_source_count, 50);
         EXPECT_FLOAT_EQ(scene.settings.light_sources[49].weight, 1.0f / 50.0f);
       }},
      {"257 materials", Repeat("material: 0.1 0 0.2 0 1\n", 255),
       "Lumvera - cannot add new material.\n",
       [](const LightScene& scene) {
         // Two default materials plus 255 read make 257, one more than the 256 kept: the last line
         // is refused, and slot 255 holds a material read from the file.
         EXPECT_EQ(scene.settings.material_count, 256);
         EXPECT_EQ(scene.settings.material_table[255].reflectance[0], 0.1f);
       }},
      {"light sources of no intensity share evenly",
       "light source: 0 1 0 0\nlight source: 1 0 0 0\n",
       "Lumvera - light source intensities add up to 0. All sources get equal shares.\n",
       [](const LightScene& scene) {
         // Intensities that sum to 0 give each source the same share, here 1/2.
         EXPECT_EQ(scene.settings.light_source_count, 2);
         EXPECT_EQ(scene.settings.light_sources[0].weight, 0.5f);
         EXPECT_EQ(scene.settings.light_sources[1].weight, 0.5f);
       }},
  };
  // SCOPED_TRACE names the case in any failure; the messages are compared only when the case gives
  // them.
  for (const DirectiveCase& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string messages = ReadSpecificationText(scene, c.text);
    if (c.messages != nullptr) {
      EXPECT_EQ(messages, c.messages);
    }
    c.check(scene);
  }
}

// A first read moves many settings away from their defaults; a second read of an empty file must
// bring all of them back and print nothing.
TEST(SpecificationFile, DefaultsAreSetEveryTime) {
  LightScene scene;
  const FieldSettings& s = scene.settings;
  const Grid& grid = scene.grid;
  ReadSpecificationText(
      scene,
      "verbose: 0\ngrid size: 3x3x3\nray density: 10\nspectrum samples: 3\nmaterial: 1 0 0 0 1\n"
      "light source: 0 1 0 1\nremove objects: off\n");
  EXPECT_EQ(ReadSpecificationText(scene, ""), "");
  EXPECT_EQ(s.verbose, 0);
  EXPECT_TRUE(s.remove_objects);
  EXPECT_FALSE(s.periodic_canopy);
  EXPECT_EQ(s.maximum_depth, 3);
  EXPECT_EQ(s.ray_density, 500.0f);
  EXPECT_EQ(s.roulette_threshold, 0.0f);
  EXPECT_EQ(s.roulette_kill_probability, 0.7f);
  EXPECT_EQ(s.reflectance_model, REFLECTANCE_PARCINOPY);
  EXPECT_EQ(s.spectrum_samples, 1);
  // Each slot of the source spectrum is checked, not only the first spectrum_samples ones; all
  // return to 660 and 1.
  for (const SourceSpectrumSample& sample : s.source_spectrum) {
    EXPECT_EQ(sample.wavelength, 660.0f);
    EXPECT_EQ(sample.intensity, 1.0f);
  }
  EXPECT_FALSE(s.sky_loaded);
  EXPECT_FALSE(s.rays_from_objects);
  EXPECT_EQ(s.default_emission_exponent, 0.0f);
  EXPECT_FALSE(s.one_ray_per_spectrum);
  // Two materials remain after the reset, and slot 2, which the first read filled, is zeroed
  // again.
  EXPECT_EQ(s.material_count, 2);
  EXPECT_EQ(s.material_table[2].reflectance[0], 0.0f);
  EXPECT_EQ(s.material_parameter, -1);
  EXPECT_FALSE(s.stratified_sampling);
  EXPECT_EQ(s.number_of_runs, 1);
  EXPECT_FALSE(s.no_direct_light);
  EXPECT_EQ(s.version, 1.0f);
  EXPECT_EQ(s.light_source_count, 0);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(grid.grid_size[axis], 1);
    EXPECT_EQ(grid.domain_size[axis], 2.0f);
    EXPECT_EQ(grid.position[axis], -1.0f);
  }
  // The scene is ready: an open grid, an empty query list and an empty field list.
  EXPECT_TRUE(grid.ready);
  EXPECT_NE(scene.queries.queries, nullptr);
  EXPECT_EQ(scene.queries.count, 0);
  // The list of field primitives holds no primitive.
  EXPECT_EQ(LastPrimitive(scene.field_primitives), nullptr);
}

TEST(SpecificationFile, KeywordTableOrder) {
  // Names are matched in this order; the ends show that nothing was dropped or
  // reordered at either side, and threads comes after the others.
  EXPECT_EQ(DIRECTIVE_COUNT, 27);
  EXPECT_STREQ(DIRECTIVES[0].keyword, "domain size");
  EXPECT_STREQ(DIRECTIVES[10].keyword, "leaf material (top)");
  EXPECT_STREQ(DIRECTIVES[19].keyword, "material");
  EXPECT_STREQ(DIRECTIVES[25].keyword, "light source");
  EXPECT_STREQ(DIRECTIVES[26].keyword, "threads");
}

// Shares are intensities over their sum: 3 / (3 + 1) = 0.75 and 1 / 4 = 0.25.
TEST(SpecificationFile, LightSourcesGetSharesAndAxes) {
  LightScene scene;
  const FieldSettings& s = scene.settings;
  EXPECT_EQ(ReadSpecificationText(scene, "light source: 0 2 0 3\nlight source: 4 0 0 1\n"), "");
  ASSERT_EQ(s.light_source_count, 2);
  const LightSource& down = s.light_sources[0];
  const LightSource& side = s.light_sources[1];
  EXPECT_FLOAT_EQ(down.weight, 0.75f);
  EXPECT_FLOAT_EQ(side.weight, 0.25f);
  // The file names the way to the light; the light travels the other way.
  const float expected[2][3][3] = {
      {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},  // direction, xvec, yvec
      {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
  };
  // The direction is the file's vector normalised and reversed, so (0,2,0) becomes (0,-1,0) and
  // (4,0,0) becomes (-1,0,0); xvec and yvec are checked against fixed values.
  for (int i = 0; i < 2; ++i) {
    const LightSource& source = s.light_sources[i];
    for (int c = 0; c < 3; ++c) {
      EXPECT_FLOAT_EQ(source.direction[c], expected[i][0][c]) << i << " " << c;
      EXPECT_FLOAT_EQ(source.xvec[c], expected[i][1][c]) << i << " " << c;
      EXPECT_FLOAT_EQ(source.yvec[c], expected[i][2][c]) << i << " " << c;
    }
  }
}

// The first number after SeedScene(42) is kept; reseeding with 7 and then reading "seed: 42" must
// give that number again, so the directive seeds as SeedScene does and nothing after it in the
// read takes a number from the generator.
TEST(SpecificationFile, SeedSeedsTheGenerator) {
  LightScene scene;
  SeedScene(scene, 42);
  const double first = NextRandom(scene.random);
  SeedScene(scene, 7);
  ReadSpecificationText(scene, "seed: 42\n");
  EXPECT_EQ(NextRandom(scene.random), first);
}

TEST(SpecificationFile, ObstaclesEnterTheGrid) {
  LightScene scene;
  const std::filesystem::path primitives =
      WriteSpecification("triangle 0 0 0  1 0 0  0 0 1\npolygon 0 1 0 1 1 0 1 1 1 0 1 1\n");
  // Named relative to the working directory: a colon ends the directive's words, and would
  // end a Windows path at its drive letter.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(primitives.parent_path());
  ReadSpecificationText(scene, "obstacles: " + primitives.filename().string() + "\n");
  // Restored at once, so later tests run in the directory they started in.
  std::filesystem::current_path(previous);
  std::remove(primitives.string().c_str());
  // Obstacles are counted over all blocks of the file list: one triangle and one polygon.
  int count = 0;
  for (PrimitiveBlock* block = scene.file_primitives.first; block != nullptr; block = block->next) {
    count += block->count;
  }
  EXPECT_EQ(count, 2);
  // One cell: both obstacles stand in its chain, the last entered first.
  CellChains chains;
  // With the default 1x1x1 grid, cell 0 is the only cell.
  BuildCellChains(scene.grid, chains);
  ASSERT_NE(chains.cells[0], nullptr);
  EXPECT_EQ(chains.cells[0]->prim->type, PRIM_POLYGON);
  ASSERT_NE(chains.cells[0]->next, nullptr);
  EXPECT_EQ(chains.cells[0]->next->prim->type, PRIM_TRIANGLE);
}

// Only the tail of the log is compared; messages printed before the report are not checked.
TEST(SpecificationFile, VerboseReport) {
  LightScene scene;
  const std::string messages = ReadSpecificationText(
      scene,
      "verbose: 1\ndomain size: 10x5x2.5\nposition: -5 0 -1.25\ngrid size: 4 2 1\n"
      "material parameter: 3\n");
  // The first three lines carry the program name and the material line does not; "material
  // parameter: 3" shows as 2.
  const std::string report =
      "Lumvera - domain size:     10x5x2.5\n"
      "Lumvera - position:       (-5,0,-1.25)\n"
      "Lumvera - number of nodes: 4x2x1\n"
      "material_parameter = 2\n"
      "\nLumvera - specification file processed.\n\n";
  // Keeps the substring below from starting before the log begins.
  ASSERT_GE(messages.size(), report.size());
  EXPECT_EQ(messages.substr(messages.size() - report.size()), report);
}

// The read still succeeds, with one warning-level message and a grid left at its defaults but
// ready.
TEST(SpecificationFile, MissingFileKeepsTheDefaults) {
  LightScene scene;
  MessageLog log;
  scene.messages = LogTo(log);
  EXPECT_TRUE(ReadSpecificationFile(scene, "/nonexistent/spec.txt").ok());
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  EXPECT_EQ(LogText(log), "Lumvera - cannot open specification file /nonexistent/spec.txt.\n");
  EXPECT_EQ(scene.grid.grid_size[0], 1);
  EXPECT_TRUE(scene.grid.ready);
}

// The usage text names the program twice and goes to the standard output, not to the scene's
// messages.
TEST(SpecificationFile, UsageGoesToTheStandardOutput) {
  testing::internal::CaptureStdout();
  PrintUsage();
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "Lumvera - not enough arguments!\nUSAGE: Lumvera -e environment_file specification_file\n");
}

}  // namespace

}  // namespace lumvera
