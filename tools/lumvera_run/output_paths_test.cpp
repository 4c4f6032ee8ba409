// Output paths that cannot be written are named with their option before any work is done.
#include "tools/lumvera_run/output_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace lumvera {

namespace {

TEST(OutputPathsTest, NamesWhatStandsInTheWay) {
  char pattern[] = "/tmp/output-paths-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  struct Case {
    std::string path;
    std::string problem;
  };
  const Case cases[] = {
      {directory + "/x.svg", ""},
      {"x.svg", ""},  // the current directory
      {directory + "/nodir/x.svg", "--svg " + directory +
                                       "/nodir/x.svg: cannot be written, the directory " +
                                       directory + "/nodir does not exist"},
      {directory, "--svg " + directory + ": is a directory; name a file to write"},
  };
  for (const Case& c : cases) EXPECT_EQ(OutputPathProblem("--svg", c.path), c.problem) << c.path;
  std::filesystem::remove_all(directory);
}

}  // namespace

}  // namespace lumvera
