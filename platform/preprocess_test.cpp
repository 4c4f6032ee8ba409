// The C preprocessor run on a file: its output, and what it says on its
// standard error stream kept for a caller that must not write to ours.
#include "platform/preprocess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"

namespace lumvera {

namespace {

namespace fs = std::filesystem;

// Each test gets a directory of its own under the build tree, named with PlatformProcessId, and
// TMPDIR points at its tmp subdirectory, so the temporary files PreprocessFile makes on POSIX land
// where a test can check that none is left.
class PreprocessTest : public testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        fs::path(LUMVERA_BINARY_DIR) / ("preprocess_test_" + std::to_string(PlatformProcessId()));
    // Cleared before it is made, so files left by an earlier run with the same process id cannot
    // make the tmp directory look non-empty.
    fs::remove_all(directory_);
    fs::create_directories(directory_ / "tmp");
    // The temporary files go where the test can see that none is left.
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr) saved_tmpdir_ = tmpdir;
    // Kept apart from the saved text because an unset TMPDIR must be unset again in TearDown, not
    // set to an empty string.
    had_tmpdir_ = tmpdir != nullptr;
    setenv("TMPDIR", (directory_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    if (had_tmpdir_) {
      setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    fs::remove_all(directory_);
  }

  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(directory_ / name, std::ios::binary) << text;
    return (directory_ / name).string();
  }

  fs::path directory_;
  std::string saved_tmpdir_;
  bool had_tmpdir_ = false;
};

struct Case {
  const char* name;
  const char* text;
  bool ok;
  const char* said;  // a part of what the preprocessor says; "" for nothing
};

TEST_F(PreprocessTest, WhatThePreprocessorSaysIsKeptWhenAsked) {
  const Case cases[] = {
      {"clean", "#define H 5\ntriangle 0 0 H 1 0 0 0 1 0\n", true, ""},
      {"warning", "#warning mind the step\ntriangle 0 0 0 1 0 0 0 1 0\n", true, "mind the step"},
      {"missing_include", "#include \"not_there.h\"\n", false, "not_there.h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(std::string(c.name) + ".txt", c.text);
    std::string text;
    // Set before the call: the clean case expects it gone, which shows the diagnostics replace
    // what the string held rather than being appended to it.
    std::string said = "left from before";
    testing::internal::CaptureStderr();
    const Status status = PreprocessFile(path, text, &said);
    const std::string stderr_text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderr_text, "");
    EXPECT_EQ(status.ok(), c.ok) << status.message;
    if (c.said[0] == '\0') {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    if (c.ok) {
      // In the clean case H is expanded, so the output holds "triangle 0 0 5 1 0 0 0 1 0" and this
      // prefix still matches.
      EXPECT_NE(text.find("triangle 0 0"), std::string::npos) << text;
    }
    // Checked after every case, the failing one included: both the output file and the diagnostics
    // file must have been removed.
    EXPECT_TRUE(fs::is_empty(directory_ / "tmp"));
  }
}

// Without a diagnostics pointer no error file is made, so the child writes its warning on the
// process's own standard error, which the capture holds.
TEST_F(PreprocessTest, WithoutAPlaceForItThePreprocessorSpeaksOnOurStream) {
  const std::string path = Write("warning.txt", "#warning heard by the program\n");
  std::string text;
  testing::internal::CaptureStderr();
  const Status status = PreprocessFile(path, text);
  const std::string stderr_text = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(status.ok()) << status.message;
  EXPECT_NE(stderr_text.find("heard by the program"), std::string::npos) << stderr_text;
}

}  // namespace

}  // namespace lumvera
