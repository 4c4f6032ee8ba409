// Tests of the check that lumvera-run makes of a specification file: every line
// that Lumvera would correct, skip or not understand is named with its line,
// nothing is printed, and the settings are those Lumvera reads from the copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "field/specification_file.h"
#include "geometry/grid.h"
#include "light/light_scene.h"
#include "light/test_light_scene.h"
#include "model/settings.h"
#include "specification/directive_reading.h"
#include "specification/directive_table.h"
#include "specification/specification_stream.h"

namespace lumvera {

namespace {

// Writes the text to a temporary file and rewinds it, so reading starts at its first byte; the
// caller must fclose it.
std::FILE* TextStream(const std::string& text) {
  std::FILE* file = std::tmpfile();
  std::fputs(text.c_str(), file);
  std::rewind(file);
  return file;
}

// The problems as "line: text" lines.
std::string Problems(const SpecificationCheck& check) {
  // Problems are listed in the order the check recorded them, so a whole case can be compared as
  // one string, and a check with no problems gives "".
  std::string lines;
  for (const SpecificationProblem& problem : check.problems)
    lines += std::to_string(problem.line) + ": " + problem.text + "\n";
  return lines;
}

// Checks the text on the scene, its defaults set first; `printed` gets what
// the scene said meanwhile.
SpecificationCheck Check(LightScene& scene, const std::string& text,
                         std::string* printed = nullptr) {
  // Defaults are set on every call because NamesEveryProblemWithItsLine reuses one scene, and a
  // value read in one case must not carry into the next.
  SetDefaultSettings(scene);
  SpecificationCheck check;
  std::FILE* file = TextStream(text);
  MessageLog log;
  // The scene's messages go to a local log so anything printed during the check can be caught.
  scene.messages = LogTo(log);
  CheckSpecificationStream(scene, file, check);
  // The log is local and ends with this call, so the scene must not keep pointing at it.
  scene.messages = nullptr;
  if (printed != nullptr) *printed = LogText(log);
  std::fclose(file);
  return check;
}

// Each case runs on its own, and its problems come out as "line: text" lines in reading order.
TEST(SpecificationCheck, NamesEveryProblemWithItsLine) {
  struct Case {
    const char* title;
    std::string text;
    std::string problems;
  };
  const Case cases[] = {
      {"a clean file", "domain size: 3x1x2.6\nposition: -1.5 -0.05 -1.3\ngrid size: 30x10x26\n",
       ""},
      {"a typo gets the nearest directive", "seed: 1\ngrid sise: 40x10x40\n",
       "2: unknown directive 'grid sise'; did you mean 'grid size'?\n"},
      {"case slips are found", "Ray Density: 500\n",
       "1: unknown directive 'Ray Density'; did you mean 'ray density'?\n"},
      {"a blank before the colon", "domain size : 3x3x3\n",
       "1: unknown directive 'domain size ' (a blank before the colon belongs to the name); did "
       "you mean 'domain size'?\n"},
      {"a name without its colon", "ray density 500\n",
       "1: unknown directive 'ray density 500' (a colon or tab must end the name); did you mean "
       "'ray density'?\n"},
      {"nothing near", "frobnicate: 3\n", "1: unknown directive 'frobnicate'\n"},
      {"comments and empty lines are left out", "# the light\n\n   \n  # more\nseed: 2\nsede: 2\n",
       "6: unknown directive 'sede'; did you mean 'seed'?\n"},
      {"missing numbers", "grid size: 30x10\nposition: 1\nray density:\n",
       "1: grid size: needs 3 whole numbers, found 2\n2: position: needs 3 numbers, found 1\n"
       "3: ray density: needs a number, found 0\n"},
      {"numbers that are not", "ray density: 5OO\nnumber of runs: 2.5\ngrid size: 10x10x#\n",
       "1: ray density: '5OO' is not a number\n2: number of runs: '2.5' is not a whole number\n"
       "3: grid size: '#' is not a whole number\n"},
      {"values out of range",
       "ray density: 0\ndomain size: 1x-2x1\nspectrum samples: 9\nnumber of runs: 0\nverbose: 5\n"
       "material parameter: 21\nthreads: -2\nRussian roulette: 0.1 1.5\n",
       "1: ray density: '0' is out of range (more than 0)\n"
       "2: domain size: '-2' is out of range (more than 0)\n"
       "3: spectrum samples: '9' is out of range (from 1 to 5)\n"
       "4: number of runs: '0' is out of range (at least 1)\n"
       "5: verbose: '5' is out of range (from 0 to 2)\n"
       "6: material parameter: '21' is out of range (from 0 to 20)\n"
       "7: threads: '-2' is out of range (from 0 to 1024)\n"
       "8: Russian roulette: '1.5' is out of range (from 0 to 1)\n"},
      {"a grid too large to count", "grid size: 2000x2000x2000\n",
       "1: grid size: more cells than a cell index can count\n"},
      {"words that change nothing",
       "periodic canopy: true\none ray per spectrum: on\nremove objects: yes\n"
       "reflectance model: Blinn\nstratified sampling: no\n",
       "1: periodic canopy: 'true' is not one of: on, yes, off, no\n"
       "2: one ray per spectrum: 'on' is not one of: yes, no, off\n"
       "4: reflectance model: 'Blinn' is not one of: blinn, phong, parcinopy\n"},
      {"materials",
       "leaf material (top): 1.2 0 0.5 0 1.4\nleaf material (bottom): 0.1 -3 0.2\nmaterial: 0.6 0 "
       "0.6 0 1\n",
       "1: leaf material (top): sample 1: reflectance is more than 1\n"
       "1: leaf material (top): sample 1: reflectance and transmittance add up to more than 1\n"
       "2: leaf material (bottom): sample 1: needs 5 numbers (reflectance, specular power, "
       "transmittance, transmission power, Nt), found 3\n"
       "3: material: sample 1: reflectance and transmittance add up to more than 1\n"},
      {"a second sample line is counted and checked",
       "spectrum samples: 2\nleaf material (top): 0.1 0 0.1 0 1\n# comment\nband 2 0.2 0 0.2 0 1\n",
       "4: leaf material (top): sample 2: needs 5 numbers (reflectance, specular power, "
       "transmittance, transmission power, Nt), found 0\n"},
      {"the file ends before a sample line", "spectrum samples: 2\nmaterial: 0.1 0 0.1 0 1\n",
       "2: material: needs a line for each of 2 samples; the file ends after 1\n"},
      {"spectrum samples after a per-sample directive",
       "source spectrum: 660 1\nspectrum samples: 2\nsource spectrum: 660 1 730\n",
       "2: spectrum samples: must come before line 1, which already read values for 1 sample(s)\n"
       "3: source spectrum: needs 4 numbers (a wavelength and an intensity per sample), found 3\n"},
      {"light sources", "light source: 0 1 0\nlight source: 0 0 0 1\nlight source: 0 1 0 -1\n",
       "1: light source: needs 4 numbers (a direction towards the light and an intensity); no "
       "light source is added, found 3\n"
       "2: light source: the direction 0 0 0 points nowhere\n"
       "3: light source: the intensity '-1' is out of range (more than 0)\n"},
      {"files and seeds", "obstacles:\nseed: 99999999999\n",
       "1: obstacles: needs a file name\n2: seed: '99999999999' is out of range (from "
       "-2147483648 to 2147483647)\n"},
      {"a long line", std::string(300, 'a') + "\n",
       "1: unknown directive '" + std::string(254, 'a') +
           "'\n"
           "1: the line is longer than 254 characters; Lumvera reads the rest as a line of its "
           "own\n"
           "1: unknown directive '" +
           std::string(46, 'a') + "'\n"},
  };
  // One scene serves every case; Check resets its defaults each time.
  LightScene scene;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string printed;
    const SpecificationCheck check = Check(scene, c.text, &printed);
    EXPECT_EQ(Problems(check), c.problems);
    // ReadDirectives also passes unknown directives to ReaderMessage, yet the log must stay empty
    // for every case.
    EXPECT_EQ(printed, "") << "the check prints nothing";
  }
}

// Goes through the same check as the first test but looks at the values it left in the scene and
// in check.
TEST(SpecificationCheck, ReadsTheSettingsLumveraReadsFromTheCopy) {
  const std::string text =
      "# a bed of plants\n"
      "domain size: 3x1x2.6\n"
      "\n"
      "position: -1.5 -0.05 -1.3\n"
      "grid size: 30x10x26\n"
      "  # materials\n"
      "leaf material (top): 0.08 0 0.06 0 1.4\n"
      "material parameter: 1\n"
      "obstacles: ground.txt\n"
      "sky file: sky.txt\n"
      "threads: 2\n";
  LightScene scene;
  // These references are taken before Check, so the expectations read the scene's own settings and
  // grid, where the directives landed.
  const FieldSettings& field_settings = scene.settings;
  const Grid& grid = scene.grid;
  const SpecificationCheck check = Check(scene, text);
  EXPECT_EQ(Problems(check), "");
  EXPECT_EQ(grid.domain_size[2], 2.6f);
  EXPECT_EQ(grid.position[1], -0.05f);
  EXPECT_EQ(grid.grid_size[0], 30);
  EXPECT_EQ(field_settings.material_table[0].reflectance[0], 0.08f);
  // The file sets only the top material (index 0), so index 1 still holds the value
  // SetDefaultSettings gave it.
  EXPECT_EQ(field_settings.material_table[1].reflectance[0], 0.35f);
  EXPECT_EQ(field_settings.material_parameter, 0);
  EXPECT_EQ(field_settings.threads, 2);
  // The check reads with open_named_files false, so a sky file that is named is never loaded.
  EXPECT_FALSE(field_settings.sky_loaded) << "the files it names are left unread";
  EXPECT_EQ(check.obstacles, "ground.txt");
  EXPECT_EQ(check.sky_file, "sky.txt");
  // Where each directive stands, and which are absent.
  EXPECT_EQ(check.directive_lines[FindDirective("domain size")], 2);
  EXPECT_EQ(check.directive_lines[FindDirective("threads")], 11);
  // A directive that never appears keeps 0, which no real line number can be.
  EXPECT_EQ(check.directive_lines[FindDirective("seed")], 0);
}

// Uses Lumvera's own reader, not the check: bad values are reported as warnings and threads keeps
// the -1 the empty text shows to be its default.
TEST(SpecificationCheck, ThreadsDirectiveForLumvera) {
  struct Case {
    const char* text;
    int threads;
    const char* messages;
  };
  const Case cases[] = {
      {"", -1, ""},
      {"threads: 0\n", 0, ""},
      {"threads: 4\n", 4, ""},
      {"threads: -3\n", -1,
       "Lumvera - threads must be a whole number from 0 (every core) to 1024, not -3! One "
       "sequential stream used.\n"},
      {"threads: 2000\n", -1,
       "Lumvera - threads must be a whole number from 0 (every core) to 1024, not 2000! One "
       "sequential stream used.\n"},
      {"threads: two\n", -1,
       "Lumvera - threads must be a whole number from 0 (every core) to 1024, not two! One "
       "sequential stream used.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LightScene scene;
    MessageLog log;
    // The log is attached before the defaults are set, so a message from SetDefaultSettings would
    // also appear in the comparison.
    scene.messages = LogTo(log);
    SetDefaultSettings(scene);
    std::FILE* file = TextStream(c.text);
    // Reading still succeeds for a bad threads value; only a warning marks it.
    EXPECT_TRUE(ReadSpecificationStream(scene, file, false).ok());
    EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
    EXPECT_EQ(LogText(log), c.messages);
    std::fclose(file);
    EXPECT_EQ(scene.settings.threads, c.threads);
  }
}

TEST(SpecificationCheck, SeparatorSets) {
  using V = std::vector<std::string>;
  // The text is taken by value so NextToken can write into this copy; the cursor moves past each
  // token it returns.
  const auto tokens = [](std::string text, const char* separators) {
    V found;
    char* cursor = text.data();
    while (const char* token = NextToken(&cursor, separators)) found.emplace_back(token);
    return found;
  };
  // Only colon and tab end a name, so "domain size" keeps its inner blank and the value keeps its
  // newline.
  EXPECT_EQ(tokens("domain size:\t10x10x5\n", NAME_SEPARATORS), (V{"domain size", "10x10x5\n"}));
  EXPECT_EQ(tokens("verbose\n", NAME_SEPARATORS), (V{"verbose\n"}));
  // A line of nothing but separators yields no token, which is the line ReadDirectives passes over
  // in silence.
  EXPECT_EQ(tokens("\t:\t", NAME_SEPARATORS), V{});
  EXPECT_EQ(tokens(" 10x10x5\n", SEPARATORS_A), (V{"10x10x5"}));
  // SEPARATORS_X also splits at 'x', which turns "10x10x5" into three numbers.
  EXPECT_EQ(tokens(" 10x10x5\n", SEPARATORS_X), (V{"10", "10", "5"}));
  // Comma, semicolon, blank, tab, colon, CR and LF all separate values.
  EXPECT_EQ(tokens("1,2;3 \t4:5\r\n", SEPARATORS_A), (V{"1", "2", "3", "4", "5"}));
  // Parentheses and commas separate material numbers, so grouped samples come out as a flat list.
  EXPECT_EQ(tokens("(0.1, 2)(3)", MATERIAL_SEPARATORS), (V{"0.1", "2", "3"}));
}

TEST(SpecificationCheck, NearestDirective) {
  // One wrong letter: "sise" to "size".
  EXPECT_STREQ(NearestDirective("grid sise"), "grid size");
  // A case difference alone is enough for a match.
  EXPECT_STREQ(NearestDirective("Russian Roulette"), "Russian roulette");
  // Missing parentheses still find the directive.
  EXPECT_STREQ(NearestDirective("leaf material top"), "leaf material (top)");
  // One extra letter is dropped.
  EXPECT_STREQ(NearestDirective("seeds"), "seed");
  // With nothing near, the result is nullptr, and UnknownDirectiveText then leaves out "did you
  // mean".
  EXPECT_EQ(NearestDirective("colour"), nullptr);
}

}  // namespace

}  // namespace lumvera
