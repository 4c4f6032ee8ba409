// lumvera-run in-process and through the field program: the example bed gives the same
// table, the same CSV file and, at a place, the same moments, bit for bit, and the same
// lines on the standard error stream but the field's own notes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/example_bed.h"
#include "tests/e2e/scratch_directory.h"

namespace lumvera {

namespace {

const char* const BED = EXAMPLE_BED;

// The standard error stream without the field's own lines and the steps' seconds.
std::string ComparableMessages(const std::string& text) {
  static const std::regex seconds(", [0-9.]+ s$");
  std::istringstream lines(text);
  std::string line, kept;
  while (std::getline(lines, line)) {
    if (line.rfind("lumvera-run: field: ", 0) == 0) continue;
    kept += std::regex_replace(line, seconds, ", T s") + "\n";
  }
  return kept;
}

class RunInProcessTest : public ScratchDirectoryTest {};

// The CSV text with the last column of every line cut off.
std::string WithoutLastColumn(const std::string& csv) {
  std::string out;
  std::size_t start = 0;
  while (start < csv.size()) {
    const std::size_t end = csv.find('\n', start);
    const std::string line = csv.substr(start, end - start);
    out += line.substr(0, line.rfind(',')) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

TEST_F(RunInProcessTest, InProcessAndTheFieldGiveTheSameAnswers) {
  const std::filesystem::path examples = std::filesystem::path(LUMVERA_SOURCE_DIR) / "examples";
  for (const char* file : {"canopy.obj", "sky.txt", "obstacles.txt"})
    std::filesystem::copy_file(examples / file, directory_ / file);
  const std::string day = "--site 51.97,5.66 --day 2024-06-21 --tz +02:00 --interval 240 ";
  const struct Case {
    const char* name;
    std::string lines;
    std::string options;
  } cases[] = {
      {"scattering, threads", "maximum depth: -1\nRussian roulette: 0.1 0.5\nthreads: 2\n", ""},
      {"a light source",
       "maximum depth: 3\nlight source: 0.3 0.8 -0.7 1\nobstacles: obstacles.txt\n", ""},
      {"a sky, two runs", "maximum depth: 2\nsky file: sky.txt\nnumber of runs: 2\n", ""},
      {"two steps, one stream", "maximum depth: -1\nRussian roulette: 0.1 0.5\n", "--steps 2 "},
      {"two steps, threads", "maximum depth: 2\nthreads: 2\n", "--steps 2 "},
      {"a day, one sky", "maximum depth: 3\nobstacles: obstacles.txt\n",
       day + "--moments moments.csv "},
      {"a day, a sky per moment, two runs", "maximum depth: 2\nnumber of runs: 2\n",
       day + "--sky cie:12 --sky-columns 7 --sky-rows 13 --moments moments.csv "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("spec.txt", std::string(BED) + c.lines);
    std::string outputs[2][4];
    for (int field = 0; field < 2; ++field) {
      const ProgramResult run =
          RunProgram(LUMVERA_RUN_PROGRAM,
                     (field ? "--field " : "") + c.options + "--csv table.csv spec.txt canopy.obj");
      ASSERT_EQ(run.status, 0) << run.err;
      outputs[field][0] = run.out;
      outputs[field][1] = ReadFile("table.csv");
      outputs[field][2] = ReadFile("moments.csv");
      if (!field) {
        // What only the light in-process can tell: where the light went, and each
        // moment's sunlit share. The rest must be the field's to the byte.
        const std::size_t shares = run.out.find("of the light entering the domain, ");
        EXPECT_NE(shares, std::string::npos) << run.out;
        if (shares != std::string::npos)
          outputs[0][0].erase(shares, run.out.find('\n', shares) + 1 - shares);
        outputs[0][2] = WithoutLastColumn(outputs[0][2]);
      } else {
        outputs[1][2] = WithoutLastColumn(outputs[1][2]);
      }
      outputs[field][3] = ComparableMessages(run.err);
      std::filesystem::remove(directory_ / "moments.csv");
    }
    EXPECT_NE(outputs[0][1].find("row1_plant1_leaf01,"), std::string::npos);
    EXPECT_EQ(outputs[0][0], outputs[1][0]) << "the table";
    EXPECT_EQ(outputs[0][1], outputs[1][1]) << "the CSV file";
    EXPECT_EQ(outputs[0][2], outputs[1][2]) << "the moments";
    EXPECT_EQ(outputs[0][3], outputs[1][3]) << "the messages";
    if (c.options.find("--moments") != std::string::npos) {
      EXPECT_NE(outputs[0][2].find("2024-06-21"), std::string::npos) << outputs[0][2];
    }
  }
}

// Without the field program, the canopy is lit all the same; only --field needs it.
TEST_F(RunInProcessTest, OnlyTheFieldNeedsTheFieldProgram) {
  std::filesystem::copy_file(std::filesystem::path(LUMVERA_SOURCE_DIR) / "examples/canopy.obj",
                             directory_ / "canopy.obj");
  WriteFile("spec.txt", BED);
  const std::filesystem::path alone = directory_ / "alone";
  std::filesystem::create_directory(alone);
  std::filesystem::copy_file(LUMVERA_RUN_PROGRAM, alone / "lumvera-run");
  const std::string program = (alone / "lumvera-run").string();
  const ProgramResult lit = RunProgram(program, "--quiet spec.txt canopy.obj");
  EXPECT_EQ(lit.status, 0) << lit.err;
  EXPECT_EQ(lit.err.find("field program"), std::string::npos) << lit.err;
  for (const char* option : {"--field", "--keep"}) {
    SCOPED_TRACE(option);
    const ProgramResult r = RunProgram(program, std::string(option) + " spec.txt canopy.obj");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lumvera-run: cannot run the field program " + (alone / "Lumvera").string() +
                         " (No such file or directory); name it with --lumvera PATH\n");
  }
}

// Ctrl-C and --timeout give up a step lit in-process: the run ends with the signal's
// status, or with the limit said. The step would take minutes.
TEST_F(RunInProcessTest, CtrlCOrTheStepLimitGivesUpTheStep) {
  std::filesystem::copy_file(std::filesystem::path(LUMVERA_SOURCE_DIR) / "examples/canopy.obj",
                             directory_ / "canopy.obj");
  WriteFile("spec.txt", std::string(BED) +
                            "ray density: 100000000\nmaximum depth: -1\n"
                            "leaf material (top): 0.4 0 0.5 0 1.4\n");
  const std::string program = std::string("'") + LUMVERA_RUN_PROGRAM + "'";
  // Once a progress line says the step is under way.
  const ProgramResult interrupted =
      RunShell(program +
               " --progress 0 spec.txt canopy.obj & tool=$!; "
               "until grep -q ' rays' err.txt 2>/dev/null; do sleep 0.05; done; "
               "kill -INT $tool; wait $tool");
  EXPECT_EQ(interrupted.status, 128 + 2) << interrupted.err;
  EXPECT_NE(interrupted.err.find("lumvera-run: interrupted\n"), std::string::npos)
      << interrupted.err;
  EXPECT_EQ(interrupted.out, "");

  const ProgramResult limited = RunProgram(LUMVERA_RUN_PROGRAM, "--timeout 1 spec.txt canopy.obj");
  EXPECT_EQ(limited.status, 1) << limited.err;
  EXPECT_NE(limited.err.find("lumvera-run: step 1 did not finish within 1 s and was stopped\n"),
            std::string::npos)
      << limited.err;
  EXPECT_TRUE(LeftInTmp().empty());
}

}  // namespace

}  // namespace lumvera
