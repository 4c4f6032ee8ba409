// The copied specification file: only the relative file names of "obstacles" and
// "sky file" move, and a line that would outgrow the field's limit is refused.
#include "tools/field_driver/specification_copy.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace lumvera {

namespace {

// Only a directive spelled exactly, with the colon attached to it, is relinked: a space before the
// colon or a capital letter leaves the line unchanged. The separators around the name, such as
// tabs, a comma, a trailing word or a carriage return, are kept. "../" still gets the prefix,
// because only a leading '/' makes a name absolute.
TEST(SpecificationCopyTest, RelinksOnlyRelativeFileNamesOfFileDirectives) {
  struct Case {
    const char* line;
    const char* relinked;
  };
  const Case cases[] = {
      {"obstacles: ground.txt\n", "obstacles: user/ground.txt\n"},
      {"obstacles:ground.txt", "obstacles:user/ground.txt"},
      {"\t:sky file:\t, sky/clear.txt more\n", "\t:sky file:\t, user/sky/clear.txt more\n"},
      {"obstacles: ../walls.txt\n", "obstacles: user/../walls.txt\n"},
      {"obstacles: /abs/ground.txt\n", "obstacles: /abs/ground.txt\n"},
      {"obstacles:\n", "obstacles:\n"},
      {"obstacles ground.txt\n", "obstacles ground.txt\n"},
      {"obstacles : ground.txt\n", "obstacles : ground.txt\n"},
      {"Obstacles: ground.txt\n", "Obstacles: ground.txt\n"},
      {"seed: 5\n", "seed: 5\n"},
      {"sky file\n", "sky file\n"},
      {"obstacles: ground.txt\r\n", "obstacles: user/ground.txt\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RelinkSpecificationLine(c.line, "user"), c.relinked) << c.line;
}

// The test switches into a fresh directory because the files a specification names are probed
// relative to the current directory; TearDown returns to the previous directory before removing
// this one.
class SpecificationCopyFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/lumvera-run-spec-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }
  std::string Path(const char* name) { return (directory_ / name).string(); }
  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

// Lumvera reads every line as a directive, so comment and empty lines stay behind;
// everything else is copied byte for byte, and the appended lines follow on a line of
// their own.
TEST_F(SpecificationCopyFileTest, LeavesOutCommentsAndCopiesEveryOtherByteAsItIs) {
  // At 300 characters this comment is longer than one piece, so its remainder after the split,
  // "domain size: 1x1x1", must be dropped as well and not read as a directive.
  const std::string comment = "# " + std::string(300, 'c') + " domain size: 1x1x1\n";
  // The last line has no line end, so a line end is put in before the appended text. The "\r\n",
  // the inline "# rays" and the non-comment lines all stay, while the empty line and the indented
  // comment go.
  const std::string text = "seed: 5\r\n# light\nobstacles: ground.txt\n\n  \t# indented\n" +
                           comment + "ray density: 20 # rays\nsky file: sky.txt";
  std::ofstream(Path("in.txt")) << text;
  // The named files must exist in the current directory, or the copy fails at the probe.
  std::ofstream(Path("ground.txt")) << "";
  std::ofstream(Path("sky.txt")) << "";
  std::string error;
  ASSERT_TRUE(
      CopySpecificationFile(Path("in.txt"), Path("out.txt"), "user", "grid size: 2x2x2\n", error))
      << error;
  std::ifstream copy(Path("out.txt"));
  EXPECT_EQ(
      std::string(std::istreambuf_iterator<char>(copy), {}),
      "seed: 5\r\nobstacles: user/ground.txt\nray density: 20 # rays\nsky file: user/sky.txt\n"
      "grid size: 2x2x2\n");
}

TEST_F(SpecificationCopyFileTest, RefusesALineThatWouldOutgrowTheFieldsLimit) {
  // Worked numbers: "obstacles: " is 11, "user/" is 5 and the line end is 1, so a 237-character
  // name relinks to exactly 254 characters and is accepted. One more character makes 255, which is
  // refused.
  const std::string name(254 - 11 - 5 - 1, 'a');
  const std::string fits = "obstacles: " + name + "\n";
  const std::string too_long = "obstacles: " + name + "a\n";
  // Both names exist, so only the length check can refuse the second file.
  std::ofstream(Path(name.c_str())) << "";
  std::ofstream(Path((name + "a").c_str())) << "";
  std::string error;
  std::ofstream(Path("fits.txt")) << fits;
  EXPECT_TRUE(CopySpecificationFile(Path("fits.txt"), Path("out.txt"), "user", "", error)) << error;
  std::ofstream(Path("long.txt")) << "seed: 1\n" << too_long;
  EXPECT_FALSE(CopySpecificationFile(Path("long.txt"), Path("out.txt"), "user", "", error));
  EXPECT_EQ(error,
            Path("long.txt") +
                ": line 2: the file name is too long to be reached from the working directory");
  EXPECT_FALSE(CopySpecificationFile(Path("none.txt"), Path("out.txt"), "user", "", error));
  EXPECT_EQ(error, "cannot open the specification file " + Path("none.txt") +
                       " (No such file or directory)");
}

// The file sky.txt exists but scene/ground.txt does not. The probe opens the name as written, not
// the relinked one, and the source path appears in the message exactly as it was passed.
TEST_F(SpecificationCopyFileTest, RefusesANamedFileThatCannotBeOpened) {
  std::ofstream(Path("spec.txt")) << "seed: 1\nsky file: sky.txt\nobstacles: scene/ground.txt\n";
  std::ofstream(Path("sky.txt")) << "";
  std::string error;
  EXPECT_FALSE(CopySpecificationFile("spec.txt", Path("out.txt"), "user", "", error));
  EXPECT_EQ(error,
            "spec.txt: line 3: cannot open scene/ground.txt (No such file or directory); names are "
            "relative to the directory lumvera-run is started in");
}

}  // namespace

}  // namespace lumvera
