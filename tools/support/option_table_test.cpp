// The usage lines of an option table and the lookup of a row.
#include "tools/support/option_table.h"

#include <gtest/gtest.h>

namespace lumvera {

namespace {

struct Settings {
  int count = 0;
  bool quiet = false;
};

// Rows with a null take take part only in layout and lookup. The last row shows an alias that
// shares its row's value placeholder.
const OptionRow<Settings> ROWS[] = {
    {"--count", "N", "how many\n(default 0)",
     [](const char* value, Settings& s, std::string&) {
       s.count = std::stoi(value);
       return true;
     }},
    {"--quiet", nullptr, "say less",
     [](const char*, Settings& s, std::string&) {
       s.quiet = true;
       return true;
     }},
    {"--sun", "ELEVATION,AZIMUTH", "the sun", nullptr},
    {"-o", "FILE", "the file", nullptr, "--output"},
};

// "  --count N" ends before column 23, so its help starts on the same line, and the '\n' in the
// help starts again at column 23. "--sun ELEVATION,AZIMUTH" and the aliased row are too long, so
// their help moves to the next line.
TEST(OptionTableTest, LaysOutTheUsageLines) {
  EXPECT_EQ(OptionUsage(ROWS),
            "  --count N            how many\n"
            "                       (default 0)\n"
            "  --quiet              say less\n"
            "  --sun ELEVATION,AZIMUTH\n"
            "                       the sun\n"
            "  -o FILE, --output FILE\n"
            "                       the file\n");
}

TEST(OptionTableTest, FindsARowByItsName) {
  Settings settings;
  std::string error;
  const OptionRow<Settings>* row = FindOptionRow(ROWS, "--count");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->take("7", settings, error));
  EXPECT_EQ(settings.count, 7);
  // Lookup wants the exact name or alias; suggesting a near name is left to NearestOptionName. An
  // alias returns the same row pointer as the name.
  EXPECT_EQ(FindOptionRow(ROWS, "--cout"), nullptr);
  EXPECT_EQ(FindOptionRow(ROWS, "--output"), FindOptionRow(ROWS, "-o"));
  std::vector<std::string> names;
  AddOptionNames(ROWS, names);
  // AddOptionNames lists each alias right after its row's name, in table order.
  EXPECT_EQ(names, (std::vector<std::string>{"--count", "--quiet", "--sun", "-o", "--output"}));
}

}  // namespace

}  // namespace lumvera
