// Titles broken into lines that fit, nothing lost but what an ellipsis stands for.
#include "tools/reports/title_lines.h"

#include <gtest/gtest.h>

namespace lumvera {

namespace {

TEST(TitleLinesTest, LongTitlesBreakAtBlanksAndSlashesWithinTheWidth) {
  struct Case {
    std::string text;
    double width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"short title", 500, {"short title"}},
      // 0.68 em of 10 units for a lower-case letter: 10 of them fit 70 units.
      {"aaaa bbbb cccc", 70, {"aaaa bbbb", "cccc"}},
      {"/data/run/aaaa.obj under x", 70, {"/data/run/", "aaaa.obj", "under x"}},
      // A word longer than the line is cut inside.
      {"aaaaaaaaaaaaaaaaaaaa", 70, {"aaaaaaaaaa", "aaaaaaaaaa"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleLines(c.text, c.width, 10, 5), c.lines) << c.text;
    for (const std::string& line : TitleLines(c.text, c.width, 10, 5))
      EXPECT_LE(TextWidth(line, 10), c.width) << line;
  }
}

TEST(TitleLinesTest, TextBeyondTheLastLineIsCutWithAnEllipsis) {
  const std::string name(400, 'x');
  const std::vector<std::string> lines = TitleLines(name + ".obj under vertical light", 300, 14, 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].substr(lines[2].size() - 3), "\xe2\x80\xa6");
  for (const std::string& line : lines) EXPECT_LE(TextWidth(line, 14), 300) << line;
  // A wide character is never split.
  for (const std::string& line : TitleLines("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 25, 10, 5))
    EXPECT_EQ(line.size() % 2, 0u) << line;
}

}  // namespace

}  // namespace lumvera
