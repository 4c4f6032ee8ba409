// The sky file a specification file names, read before anything starts: none named, one
// that reads, and one that cannot be read, which stops the run with its name.
#include "specification/sky_file_check.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvera {

namespace {

TEST(SkyFileCheckTest, ReadsTheNamedSkyOrSaysWhyNot) {
  struct Case {
    std::string sky_file;
    bool readable;
    bool table_read;
    std::string error;
  };
  const Case cases[] = {
      {"", true, false, ""},
      {LUMVERA_SOURCE_DIR "/examples/sky.txt", true, true, ""},
      {"no/such/sky.txt", false, false,
       "the sky file no/such/sky.txt cannot be read; Lumvera would light the scene without it"},
  };
  for (const Case& c : cases) {
    SpecificationCheck check;
    check.sky_file = c.sky_file;
    SkyTable sky{};
    std::string error;
    EXPECT_EQ(SkyFileReadable(check, sky, error), c.readable) << c.sky_file;
    EXPECT_EQ(sky.samples != nullptr, c.table_read) << c.sky_file;
    EXPECT_EQ(error, c.error);
    FreeSkyTable(sky);
  }
}

}  // namespace

}  // namespace lumvera
