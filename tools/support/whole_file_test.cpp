// Files written whole: the target is replaced only by a complete file, and nothing is
// left beside it when writing fails.
#include "tools/support/whole_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace lumvera {

namespace {

namespace fs = std::filesystem;

class WholeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the directory name keeps test runs at the same time from sharing files.
    directory_ =
        fs::path(LUMVERA_BINARY_DIR) / ("whole_file_test_" + std::to_string(PlatformProcessId()));
    // Clearing first drops leftovers from an earlier run that had the same id, so Names sees only
    // this test's files.
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::string Path(const std::string& name) const { return (directory_ / name).string(); }
  // Binary mode returns CR LF bytes unchanged, so tests compare exact bytes.
  std::string Read(const std::string& name) const {
    std::ifstream in(directory_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Tests compare this listing against a single name, so any leftover temporary file shows up as
  // an extra entry.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path directory_;
};

TEST_F(WholeFileTest, WritesNewFilesAndReplacesOldOnesByteForByte) {
  std::string error;
  ASSERT_TRUE(WriteWholeFile(Path("sky.txt"), "first\n", error)) << error;
  EXPECT_EQ(Read("sky.txt"), "first\n");
  // Mixed CR LF, LF and an empty line check that no line ends are translated.
  const std::string lines = "19x37\n0 1\r\n\n";
  ASSERT_TRUE(WriteWholeFile(Path("sky.txt"), lines, error)) << error;
  EXPECT_EQ(Read("sky.txt"), lines);
  EXPECT_EQ(Names(), std::vector<std::string>{"sky.txt"});
}

TEST_F(WholeFileTest, TheCheckSeesTheFinishedFileAndCanKeepTheOldOne) {
  std::string error;
  ASSERT_TRUE(WriteWholeFile(Path("sky.txt"), "old\n", error));
  std::string seen;
  const auto refuse = [&](const std::string& written, std::string& why) {
    std::ifstream in(written, std::ios::binary);
    std::getline(in, seen);
    // The check is given the temporary path, not the target's.
    EXPECT_EQ(written, TemporaryPathBeside(Path("sky.txt")));
    why = "the table cannot be drawn from";
    return false;
  };
  EXPECT_FALSE(WriteWholeFile(Path("sky.txt"), "new\n", error, refuse));
  EXPECT_EQ(seen, "new");
  // A refusal leaves the check's message as the whole error, with no "cannot write" prefix.
  EXPECT_EQ(error, "the table cannot be drawn from");
  EXPECT_EQ(Read("sky.txt"), "old\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"sky.txt"});
}

TEST_F(WholeFileTest, FailuresSayWhyAndLeaveNothingBehind) {
  std::string error;
  // The parent directory does not exist, so opening the temporary file fails and ENOENT is
  // reported.
  const std::string missing = Path("missing/sky.txt");
  EXPECT_FALSE(WriteWholeFile(missing, "text\n", error));
  EXPECT_EQ(error, "cannot write " + missing + " (" + std::strerror(ENOENT) + ")");

  // A directory in the target's place: the rename fails after the file was written.
  fs::create_directory(directory_ / "folder");
  EXPECT_FALSE(WriteWholeFile(Path("folder"), "text\n", error));
  // rfind at position 0 tests only the prefix, since the reason a rename over a directory fails is
  // left unchecked.
  EXPECT_EQ(error.rfind("cannot write " + Path("folder") + " (", 0), 0u) << error;
  EXPECT_TRUE(fs::is_directory(directory_ / "folder"));
  // The temporary file was removed after the failed rename.
  EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
}

}  // namespace

}  // namespace lumvera
