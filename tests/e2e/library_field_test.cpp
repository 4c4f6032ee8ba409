// The light library against the field program: the example bed lit in-process
// and through lumvera-run gives every organ the same answer, as the field sends
// it, under vertical rays with scattering, a light source and a sky.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/preprocess.h"
#include "tests/e2e/example_bed.h"
#include "tests/e2e/scratch_directory.h"
#include "tools/scene_input/library_scene.h"

namespace lumvera {

namespace {

const char* const BED = EXAMPLE_BED;

class LibraryFieldTest : public ScratchDirectoryTest {};

TEST_F(LibraryFieldTest, OrgansGetTheAnswersOfTheField) {
  const std::filesystem::path examples = std::filesystem::path(LUMVERA_SOURCE_DIR) / "examples";
  // Both the program and the in-process scene open these files by name from the scratch directory,
  // so each one is copied there before any case runs.
  for (const char* file : {"canopy.obj", "sky.txt", "obstacles.txt"})
    std::filesystem::copy_file(examples / file, directory_ / file);
  // Each case appends its own lines to the shared example bed, so every run differs from the
  // others only in how the light is set up.
  const struct Case {
    const char* name;
    const char* lines;
  } cases[] = {
      {"scattering, threads", "maximum depth: -1\nRussian roulette: 0.1 0.5\nthreads: 2\n"},
      {"a light source",
       "maximum depth: 3\nlight source: 0.3 0.8 -0.7 1\nobstacles: obstacles.txt\n"},
      {"a sky, two runs", "maximum depth: 2\nsky file: sky.txt\nnumber of runs: 2\n"},
  };
  ObjScene obj;
  std::string error;
  ASSERT_TRUE(ReadObjFile(Path("canopy.obj"), obj, error)) << error;
  // The organs are collected once and reused by every case, which keeps the organ order and names
  // the same for each comparison.
  const std::vector<Organ> organs = CollectOrgans(obj);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string(BED) + c.lines;
    WriteFile("spec.txt", text);
    const ProgramResult run =
        RunProgram(LUMVERA_RUN_PROGRAM, "--field --quiet --csv table.csv spec.txt canopy.obj");
    ASSERT_EQ(run.status, 0) << run.err;
    const CsvRows table = ReadCsv("table.csv");
    const std::vector<std::string>& header = table.at("organ");
    const int column = header[1] == "light 1" ? 1 : 3;  // one run: light 1; two: mean 1

    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(directory_);  // the light model names its files from here
    std::unique_ptr<lumvera::Scene> scene;
    lumvera::SceneOptions options;
    // The hook hands each file the light model names to PreprocessFile and returns its result.
    options.preprocess = [](const std::string& path, std::string& out) {
      return PreprocessFile(path, out);
    };
    const lumvera::Specification spec = lumvera::Specification::FromText(text);
    ASSERT_TRUE(spec.Problems().empty());
    ASSERT_TRUE(MakeLibraryScene(obj, organs, spec, options, scene).ok());
    lumvera::LightResult result;
    const lumvera::Status status = scene->Light({}, result);
    // The working directory is restored before the status is checked, so the next case starts from
    // where the test began.
    std::filesystem::current_path(here);
    ASSERT_TRUE(status.ok()) << status.message;

    ASSERT_EQ(result.organ_names.size(), organs.size());
    for (std::size_t o = 0; o < organs.size(); ++o) {
      char sent[32];
      // The value is formatted with %g, the text the field sends, so the strings must match
      // exactly; organ o's first sample sits at o * samples, e.g. index 6 for organ 2 with 3
      // samples.
      std::snprintf(sent, sizeof sent, "%g", result.organ_light[o * result.samples]);
      ASSERT_EQ(sent, table.at(organs[o].name)[column]) << organs[o].name;
    }
  }
}

}  // namespace

}  // namespace lumvera
