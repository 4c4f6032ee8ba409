// The command line: options anywhere around the two file names, values checked.
#include "tools/lumvera_run/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace lumvera {

namespace {

// Puts only the program name in front as argv[0]. The cases give their own file names, so tests
// can place the names among the options or leave one out.
bool Parse(std::vector<const char*> arguments, RunOptions& options, std::string& error) {
  arguments.insert(arguments.begin(), "lumvera-run");
  return ParseRunOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

// Options before, between and after the two file names, mixing "--opt value" with "--opt=value".
TEST(OptionsTest, ReadsOptionsBeforeBetweenAndAfterTheFiles) {
  RunOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--steps",
                     "3",
                     "spec.txt",
                     "--csv=t.csv",
                     "--svg",
                     "p.svg",
                     "scene.obj",
                     "--view",
                     "45,-30.5",
                     "--lumvera",
                     "./L",
                     "--keep",
                     "--quiet",
                     "--timeout=90",
                     "--threads",
                     "3",
                     "--scale",
                     "-0.5,2",
                     "--progress=0.5",
                     "--colour",
                     "per-area",
                     "--profile",
                     "p2.svg",
                     "--profile-csv",
                     "p.csv",
                     "--layers",
                     "7",
                     "--length-unit",
                     "cm"},
                    o, error))
      << error;
  // The first word that is not an option becomes the specification and the second the scene,
  // whatever options stand between them.
  EXPECT_EQ(o.specification_path, "spec.txt");
  EXPECT_EQ(o.scene_path, "scene.obj");
  EXPECT_EQ(o.steps, 3);
  EXPECT_EQ(o.csv_path, "t.csv");
  EXPECT_EQ(o.svg_path, "p.svg");
  EXPECT_EQ(o.colour, ColourMeaning::PER_AREA);
  EXPECT_EQ(o.profile_path, "p2.svg");
  EXPECT_EQ(o.profile_csv_path, "p.csv");
  EXPECT_EQ(o.layers, 7);
  // The scale bar's metres need no place.
  EXPECT_DOUBLE_EQ(o.site.metres_per_unit, 0.01);
  // --lumvera stores the program path; the field test below shows that it also sets field.
  EXPECT_EQ(o.lumvera_path, "./L");
  EXPECT_DOUBLE_EQ(o.view_azimuth, 45);
  // "45,-30.5" is split at the comma, and the minus sign after it belongs to the elevation, which
  // may lie from -90 to 90.
  EXPECT_DOUBLE_EQ(o.view_elevation, -30.5);
  EXPECT_TRUE(o.keep);
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.timeout_seconds, 90);
  EXPECT_EQ(o.threads, 3);
  EXPECT_TRUE(o.threads_given);
  // --scale sets scale_fixed together with both ends; without it, scale_fixed stays false and the
  // picture's scale is not fixed.
  EXPECT_TRUE(o.scale_fixed);
  EXPECT_DOUBLE_EQ(o.scale_low, -0.5);
  EXPECT_DOUBLE_EQ(o.scale_high, 2);
  EXPECT_DOUBLE_EQ(o.progress_seconds, 0.5);

  RunOptions defaults;
  // "--" ends the options, so "-odd.txt" is read as the specification file although it starts with
  // a dash.
  ASSERT_TRUE(Parse({"--", "-odd.txt", "scene.obj"}, defaults, error)) << error;
  EXPECT_EQ(defaults.specification_path, "-odd.txt");
  EXPECT_EQ(defaults.steps, 1);
  EXPECT_DOUBLE_EQ(defaults.view_elevation, 90);
  EXPECT_FALSE(defaults.keep);
  EXPECT_EQ(defaults.threads, 0);  // every core
  EXPECT_FALSE(defaults.threads_given);
  EXPECT_FALSE(defaults.scale_fixed);
  // The default progress_seconds is -1; any value below zero means the defaults rather than a
  // period.
  EXPECT_LT(defaults.progress_seconds, 0);

  RunOptions help;
  // --help with no file names still succeeds; ParseRunOptions sets the flag and does not ask for
  // the files.
  ASSERT_TRUE(Parse({"--help"}, help, error));
  EXPECT_TRUE(help.help);
}

// The one version of the project is the one its top CMakeLists.txt gives.
std::string ProjectVersion() {
  // LUMVERA_SOURCE_DIR must be defined when this test is built, pointing at the directory that
  // holds the top CMakeLists.txt.
  std::ifstream file(std::string(LUMVERA_SOURCE_DIR) + "/CMakeLists.txt");
  std::stringstream text;
  text << file.rdbuf();
  std::smatch found;
  // The text is kept in a named string because the match results point into it; matching a
  // temporary would leave found pointing at freed text.
  const std::string whole = text.str();
  // Group 1 captures the digits and dots after "project(Lumvera VERSION ". When nothing matches,
  // an empty string is returned and the ASSERT_FALSE in the test fails.
  if (!std::regex_search(whole, found, std::regex(R"(project\(Lumvera VERSION ([0-9.]+))")))
    return "";
  return found[1];
}

// --version needs no files and wins over everything else on the line, as --help does.
TEST(OptionsTest, VersionIsTheProjectsAndNeedsNoFiles) {
  // --version alone, after another option, and between one file name and more options; each must
  // succeed even with one file name or none.
  const std::vector<const char*> lines[] = {
      {"--version"}, {"--steps", "3", "--version"}, {"spec.txt", "--version", "--csv", "t.csv"}};
  for (const auto& line : lines) {
    RunOptions o;
    std::string error;
    EXPECT_TRUE(Parse(line, o, error)) << error;
    EXPECT_TRUE(o.version);
  }
  const std::string version = ProjectVersion();
  ASSERT_FALSE(version.empty());
  // RunVersion is the program name, a space, the version and a line end, e.g. "lumvera-run
  // 1.2.0\n".
  EXPECT_EQ(RunVersion("lumvera-run"), "lumvera-run " + version + "\n");
}

// In-process unless told otherwise; the options that only a field serves imply --field,
// and --field takes its program only as --field=PATH, never the next word.
TEST(OptionsTest, TheFieldIsChosenByFieldAndByTheOptionsOnlyAFieldServes) {
  // The second case shows that --threads and --timeout do not imply the field. The last three show
  // that --lumvera, --mpi and --keep do.
  const struct Case {
    std::vector<const char*> arguments;
    bool field;
    const char* program;
  } cases[] = {
      {{"spec.txt", "scene.obj"}, false, ""},
      {{"--threads", "2", "--timeout", "5", "spec.txt", "scene.obj"}, false, ""},
      {{"--field", "spec.txt", "scene.obj"}, true, ""},
      {{"spec.txt", "--field=./L", "scene.obj"}, true, "./L"},
      {{"--lumvera", "./L", "spec.txt", "scene.obj"}, true, "./L"},
      {{"--mpi", "mpirun -n 2", "spec.txt", "scene.obj"}, true, ""},
      {{"--keep", "spec.txt", "scene.obj"}, true, ""},
  };
  // Each case also checks both file names. A bare --field must not take "spec.txt" as its program,
  // so the names stay where they were.
  for (const Case& c : cases) {
    RunOptions o;
    std::string error;
    ASSERT_TRUE(Parse(c.arguments, o, error)) << error;
    // Labels a failure with the case's first word.
    EXPECT_EQ(o.field, c.field) << c.arguments[0];
    EXPECT_EQ(o.lumvera_path, c.program);
    EXPECT_EQ(o.specification_path, "spec.txt");
    EXPECT_EQ(o.scene_path, "scene.obj");
  }
}

// --ground lays a black ground, or one of the reflectance that follows it as a number
// or after '='; a word that is no number is left to be a file name.
TEST(OptionsTest, TheGroundTakesAReflectanceOnlyWhenOneFollows) {
  // A reflectance counts only when the next word parses as a number, or when it follows '='.
  // Otherwise the ground is black (0) and the word stays a file name.
  const struct Case {
    std::vector<const char*> arguments;
    double reflectance;
  } cases[] = {
      {{"--ground", "spec.txt", "scene.obj"}, 0},
      {{"--ground", "0.2", "spec.txt", "scene.obj"}, 0.2},
      {{"spec.txt", "--ground=0.15", "scene.obj"}, 0.15},
      {{"spec.txt", "scene.obj", "--ground", "1"}, 1},
  };
  for (const Case& c : cases) {
    RunOptions o;
    std::string error;
    ASSERT_TRUE(Parse(c.arguments, o, error)) << error;
    EXPECT_TRUE(o.ground.given);
    // Labels a failure with the second word, the one that may or may not be the reflectance.
    EXPECT_DOUBLE_EQ(o.ground.reflectance, c.reflectance) << c.arguments[1];
    // "spec.txt" after a bare --ground is still the specification, not a refused reflectance.
    EXPECT_EQ(o.specification_path, "spec.txt");
  }
  RunOptions o;
  std::string error;
  // 1.5 parses as a number, so it is taken as the reflectance and refused for lying outside 0 to
  // 1, instead of being left as a file name.
  EXPECT_FALSE(Parse({"--ground", "1.5", "spec.txt", "scene.obj"}, o, error));
  EXPECT_EQ(error, "--ground takes a reflectance from 0 to 1, not '1.5'");
}

TEST(OptionsTest, RefusesWhatCannotBeUsed) {
  struct Case {
    std::vector<const char*> arguments;
    const char* error;
  };
  // The cases include a value missing at the end of the line, an overflowing number reported with
  // the same range message, NaN and infinity refused inside pairs, and near misses of known
  // options answered with a suggestion.
  const Case cases[] = {
      {{"a"}, "a specification file and an OBJ scene are needed"},
      {{"a", "b", "c"}, "too many file names: 'c'"},
      {{"a", "b", "--steps"}, "option --steps needs a value"},
      {{"a", "b", "--steps", "0"}, "--steps needs a whole number from 1 to 1000000, not '0'"},
      {{"a", "b", "--steps", "2x"}, "--steps needs a whole number from 1 to 1000000, not '2x'"},
      {{"a", "b", "--steps=99999999999999999999"},
       "--steps needs a whole number from 1 to 1000000, not '99999999999999999999'"},
      {{"a", "b", "--view", "10"},
       "--view needs AZIMUTH,ELEVATION in degrees (elevation from -90 to 90), not '10'"},
      {{"a", "b", "--view", "10,91"},
       "--view needs AZIMUTH,ELEVATION in degrees (elevation from -90 to 90), not '10,91'"},
      {{"a", "b", "--view", "nan,10"},
       "--view needs AZIMUTH,ELEVATION in degrees (elevation from -90 to 90), not 'nan,10'"},
      {{"a", "b", "--csv="}, "option --csv needs a file name"},
      {{"a", "b", "--keep=yes"}, "option --keep takes no value"},
      {{"a", "b", "--xyzzy"}, "unknown option --xyzzy"},
      {{"a", "b", "--colour"}, "option --colour needs a value"},
      {{"a", "b", "--colour", "lux"}, "--colour needs relative, absorbed or per-area, not 'lux'"},
      {{"a", "b", "--layers", "0"}, "--layers needs a whole number from 1 to 1000, not '0'"},
      {{"a", "b", "--layers=ten"}, "--layers needs a whole number from 1 to 1000, not 'ten'"},
      {{"a", "b", "--profile="}, "option --profile needs a file name"},
      {{"a", "b", "--profile-csv="}, "option --profile-csv needs a file name"},
      {{"a", "b", "--field="}, "option --field needs a file name"},
      {{"a", "b", "--sit", "52,5"}, "unknown option --sit; did you mean --site?"},
      {{"a", "b", "--timestamp", "end"}, "unknown option --timestamp; did you mean --timestamps?"},
      {{"a", "b", "--timeout", "0"}, "--timeout needs whole seconds from 1 to 604800, not '0'"},
      {{"a", "b", "--threads", "-1"},
       "--threads needs a whole number from 0 (every core) to 1024, not '-1'"},
      {{"a", "b", "--threads=all"},
       "--threads needs a whole number from 0 (every core) to 1024, not 'all'"},
      {{"a", "b", "--scale", "1,1"}, "--scale needs MIN,MAX with MIN below MAX, not '1,1'"},
      {{"a", "b", "--scale", "0;1"}, "--scale needs MIN,MAX with MIN below MAX, not '0;1'"},
      {{"a", "b", "--scale=0,inf"}, "--scale needs MIN,MAX with MIN below MAX, not '0,inf'"},
      {{"a", "b", "--progress", "-1"}, "--progress needs seconds from 0 to 86400, not '-1'"},
  };
  // Each case gets a fresh RunOptions and error string, and the expected message is shown when the
  // parse wrongly succeeds.
  for (const Case& c : cases) {
    RunOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.arguments, o, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace

}  // namespace lumvera
