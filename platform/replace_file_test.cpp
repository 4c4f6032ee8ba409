// The rename that puts a finished file in place of another, on both systems.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"

namespace lumvera {

namespace {

namespace fs = std::filesystem;

// A directory of this test process's own under the build tree, removed at the end.
class PlatformReplaceFileTest : public testing::Test {
 protected:
  // A fresh directory per process id, cleared first so that leftovers of an earlier run with the
  // same id do not change what the tests see.
  void SetUp() override {
    directory_ =
        fs::path(LUMVERA_BINARY_DIR) / ("replace_file_test_" + std::to_string(PlatformProcessId()));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::string Path(const std::string& name) const { return (directory_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(directory_ / name, std::ios::binary) << text;
  }
  // Reads the whole file in binary mode, so line ends come back exactly as written on both
  // systems.
  std::string Read(const std::string& name) const {
    std::ifstream in(directory_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path directory_;
};

// The first call has no target to replace and the second one has; each time success is 1, the
// content moves and the source name is gone.
TEST_F(PlatformReplaceFileTest, TakesTheTargetsPlaceWhetherOrNotItExists) {
  Write("new", "new text\n");
  ASSERT_EQ(PlatformReplaceFile(Path("new").c_str(), Path("target").c_str()), 1);
  EXPECT_EQ(Read("target"), "new text\n");
  EXPECT_FALSE(fs::exists(directory_ / "new"));

  Write("newer", "newer text\n");
  ASSERT_EQ(PlatformReplaceFile(Path("newer").c_str(), Path("target").c_str()), 1);
  EXPECT_EQ(Read("target"), "newer text\n");
  EXPECT_FALSE(fs::exists(directory_ / "newer"));
}

TEST_F(PlatformReplaceFileTest, FailuresLeaveBothFilesAndSetErrno) {
  Write("new", "new text\n");
  // Reset before each call so the check sees the code this call set, not one left from earlier.
  errno = 0;
  EXPECT_EQ(PlatformReplaceFile(Path("new").c_str(), Path("missing/target").c_str()), 0);
  EXPECT_EQ(errno, ENOENT);

  fs::create_directory(directory_ / "folder");
  errno = 0;
  EXPECT_EQ(PlatformReplaceFile(Path("new").c_str(), Path("folder").c_str()), 0);
  // Any nonzero code is accepted for a directory target, and the directory itself must still be
  // there.
  EXPECT_NE(errno, 0);
  EXPECT_TRUE(fs::is_directory(directory_ / "folder"));

  errno = 0;
  EXPECT_EQ(PlatformReplaceFile(Path("absent").c_str(), Path("target").c_str()), 0);
  EXPECT_EQ(errno, ENOENT);
  // A null source must fail with 0; errno is not checked for it.
  EXPECT_EQ(PlatformReplaceFile(nullptr, Path("target").c_str()), 0);
  // After all four failures the source still holds its text.
  EXPECT_EQ(Read("new"), "new text\n");
}

}  // namespace

}  // namespace lumvera
