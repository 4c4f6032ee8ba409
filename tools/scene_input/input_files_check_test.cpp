// An OBJ scene given where the specification file belongs is said in one line.
#include "tools/scene_input/input_files_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace lumvera {

namespace {

// A leading comment and a blank line are skipped. "v: 1" fails because a colon, not a blank,
// follows the first word, and an empty file has no statement.
TEST(InputFilesCheckTest, TellsAnObjSceneFromASpecificationFile) {
  char pattern[] = "/tmp/input-files-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  struct Case {
    const char* text;
    bool obj;
  };
  const Case cases[] = {
      {"# made in Python\n\nv 0 0 0\nv 1 0 0\n", true},
      {"o leaf1\nv 0 0 0\n", true},
      {"mtllib canopy.mtl\n", true},
      {"ray density: 2000\nv 0 0 0\n", false},
      {"verbose: 1\n", false},
      {"v: 1\n", false},
      {"", false},
  };
  const std::string path = directory + "/file";
  for (const Case& c : cases) {
    std::ofstream(path) << c.text;
    EXPECT_EQ(LooksLikeObj(path), c.obj) << c.text;
  }
  std::ofstream(directory + "/spec.txt") << "ray density: 2000\n";
  std::ofstream(directory + "/plants.obj") << "v 0 0 0\n";
  EXPECT_EQ(SwappedFilesProblem(directory + "/spec.txt", directory + "/plants.obj"), "");
  // These relative names do not resolve from the current directory, so LooksLikeObj reads nothing
  // and reports no problem.
  EXPECT_EQ(SwappedFilesProblem("plants.obj", "spec.txt"), "");  // neither can be read here
  const std::filesystem::path previous = std::filesystem::current_path();
  // Moving into the temporary directory lets the relative names resolve. The earlier directory is
  // restored before the directory is removed.
  std::filesystem::current_path(directory);
  EXPECT_EQ(SwappedFilesProblem("plants.obj", "spec.txt"),
            "plants.obj is an OBJ scene and spec.txt is not: the two files are given the other "
            "way round; the specification file comes first (lumvera-run [options] "
            "SPECIFICATION_FILE SCENE.obj)");
  // When both names are the same OBJ file, the second message is given, since the scene also looks
  // like OBJ.
  EXPECT_EQ(SwappedFilesProblem("plants.obj", "plants.obj"),
            "plants.obj is an OBJ scene, not a specification file: the specification file comes "
            "first (lumvera-run [options] SPECIFICATION_FILE SCENE.obj)");
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(directory);
}

}  // namespace

}  // namespace lumvera
