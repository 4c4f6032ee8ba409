// Replays every seed and regression input of one fuzz target through its
// LLVMFuzzerTestOneInput, so the normal and sanitizer suites run them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const std::string& kind) {
  const fs::path dir = fs::path(LUMVERA_SOURCE_DIR) / "fuzz" / kind / FUZZ_TARGET_NAME;
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void Replay(const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << file;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        0);
  }
}

TEST(FuzzReplay, SeedCorpus) {
  const std::vector<fs::path> files = InputsOf("corpus");
  ASSERT_FALSE(files.empty()) << "no seeds for " << FUZZ_TARGET_NAME;
  Replay(files);
}

// A target without regression inputs has nothing to replay, and says so
// rather than passing on nothing.
TEST(FuzzReplay, Regressions) {
  const std::vector<fs::path> files = InputsOf("regressions");
  if (files.empty()) GTEST_SKIP() << "no regression inputs for " << FUZZ_TARGET_NAME;
  Replay(files);
}

}  // namespace
