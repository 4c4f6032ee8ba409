// The private working directory: fresh and unique under $TMPDIR, linked to the user's
// directory, and removed without touching what the link points to.
#include "tools/field_driver/run_directory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace lumvera {

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh base under /tmp, with "tmp" as TMPDIR and "user" holding spec.txt, so
// MakeRunDirectory's results can be checked in isolation.
class RunDirectoryTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/lumvera-run-dir-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    fs::create_directory(base_ / "tmp");
    fs::create_directory(base_ / "user");
    std::ofstream(base_ / "user" / "spec.txt") << "seed: 1\n";
    // Records whether TMPDIR was unset or set, so TearDown can tell the two apart.
    const char* old = std::getenv("TMPDIR");
    had_tmpdir_ = old != nullptr;
    if (had_tmpdir_) old_tmpdir_ = old;
    // The last argument 1 overwrites any TMPDIR already in the environment.
    setenv("TMPDIR", (base_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    if (had_tmpdir_) {
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    // TMPDIR is restored before the base is removed, so nothing later sees a path to a deleted
    // directory.
    fs::remove_all(base_);
  }
  fs::path base_;
  bool had_tmpdir_ = false;
  std::string old_tmpdir_;
};

TEST_F(RunDirectoryTest, TwoRunsGetTwoDirectoriesLinkedToTheUsersDirectory) {
  std::string first, second, error;
  ASSERT_TRUE(MakeRunDirectory((base_ / "user").string(), first, error)) << error;
  ASSERT_TRUE(MakeRunDirectory((base_ / "user").string(), second, error)) << error;
  // Two calls with the same pattern must still give two different directories.
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), base_ / "tmp");
  // rfind with position 0 can only match at the start, so this is a starts-with check.
  EXPECT_EQ(fs::path(first).filename().string().rfind("lumvera-run.", 0), 0u);
  // Reaching spec.txt through USER_DIRECTORY_LINK shows the link resolves to the user's directory.
  EXPECT_TRUE(fs::exists(fs::path(first) / USER_DIRECTORY_LINK / "spec.txt"));
  RemoveRunDirectory(first);
  RemoveRunDirectory(second);
  EXPECT_FALSE(fs::exists(first));
  // Removing both run directories must leave the file behind the link in place.
  EXPECT_TRUE(fs::exists(base_ / "user" / "spec.txt")) << "the user's files stay";
}

TEST_F(RunDirectoryTest, FailsWithAMessageWhereNoDirectoryCanBeMade) {
  // TMPDIR names a directory that does not exist, so mkdtemp fails with ENOENT and the message
  // carries its strerror text.
  setenv("TMPDIR", (base_ / "none").c_str(), 1);
  std::string path, error;
  EXPECT_FALSE(MakeRunDirectory((base_ / "user").string(), path, error));
  EXPECT_EQ(error, "cannot make a working directory in " + (base_ / "none").string() +
                       " (No such file or directory)");
}

TEST(RunEnvironmentTest, NamesTheFieldProgramAsOneWord) {
  struct Case {
    const char* program;
    bool progress;
    const char* executable_line;
  };
  const Case cases[] = {
      {"/opt/bin/Lumvera", false, "executable: /opt/bin/Lumvera specification.txt\n"},
      {"/my programs/Lumvera", false, "executable: \"/my programs/Lumvera\" specification.txt\n"},
      {"/opt/bin/Lumvera", true, "executable: /opt/bin/Lumvera -progress specification.txt\n"},
  };
  for (const Case& c : cases) {
    const std::string text = RunEnvironmentText(c.program, c.progress);
    // Only the first line is compared: substr runs up to and including the first line end.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.executable_line);
    EXPECT_NE(text.find("communication type: files"), std::string::npos);
    EXPECT_NE(text.find("turtle position: %f %f %f\n"), std::string::npos);
    EXPECT_NE(text.find("interpreted modules: F\n"), std::string::npos);
  }
}

}  // namespace

}  // namespace lumvera
