// The field's lines as lumvera-run passes them on: progress taken out, notes only when
// not quiet, warnings always and prefixed, floods of one shape cut short.
#include "tools/field_driver/field_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvera {

namespace {

TEST(FieldMessagesTest, LinesAreToldApart) {
  struct Case {
    const char* line;
    FieldLineKind kind;
    std::uint64_t done, total;
  };
  const Case cases[] = {
      {"Lumvera - progress: 4096 of 12000 rays.", FieldLineKind::PROGRESS, 4096, 12000},
      {"Lumvera - progress: 4096 of 12000", FieldLineKind::MESSAGE, 0, 0},
      {"Lumvera - progress: many rays.", FieldLineKind::MESSAGE, 0, 0},
      {"Field process /opt/Lumvera initialized.", FieldLineKind::NOTE, 0, 0},
      {"Field process /opt/Lumvera exiting.", FieldLineKind::NOTE, 0, 0},
      {"Lumvera - maybe an object sticks out of the grid!", FieldLineKind::MESSAGE, 0, 0},
      {"lumvera-run - cannot open environment file x.", FieldLineKind::OWN, 0, 0},
  };
  for (const Case& c : cases) {
    const FieldLine read = ReadFieldLine(c.line);
    EXPECT_EQ(read.kind, c.kind) << c.line;
    EXPECT_EQ(read.done, c.done) << c.line;
    EXPECT_EQ(read.total, c.total) << c.line;
  }
}

std::string Pass(MessageFilter& filter, const std::string& line) {
  return FilterFieldLine(filter, line, ReadFieldLine(line).kind);
}

TEST(FieldMessagesTest, QuietKeepsOnlyWarningsAndErrors) {
  for (bool quiet : {false, true}) {
    MessageFilter filter;
    filter.quiet = quiet;
    EXPECT_EQ(Pass(filter, "Field process L initialized."),
              quiet ? "" : "lumvera-run: field: Field process L initialized.\n");
    // Several fields in turn: their notes would only repeat; their warnings still show.
    MessageFilter several;
    several.quiet = quiet;
    several.notes = false;
    EXPECT_EQ(Pass(several, "Field process L initialized."), "");
    EXPECT_EQ(Pass(several, "Lumvera - cannot add new material."),
              "lumvera-run: field: Lumvera - cannot add new material.\n");
    EXPECT_EQ(Pass(filter, "Lumvera - progress: 1 of 2 rays."), "");
    EXPECT_EQ(Pass(filter, "Lumvera - cannot add new material."),
              "lumvera-run: field: Lumvera - cannot add new material.\n");
    EXPECT_EQ(Pass(filter, "lumvera-run - not enough memory!"),
              "lumvera-run - not enough memory!\n");
  }
}

// 119 794 warnings of a canopy outside its domain become a few and a count.
TEST(FieldMessagesTest, AFloodOfOneShapeIsCutShortAndCounted) {
  MessageFilter filter;
  std::string shown;
  for (int i = 0; i < 1000; ++i) {
    shown += Pass(filter, "Lumvera - maybe an object sticks out of the grid!");
    shown += Pass(filter, "  pt=(" + std::to_string(i) + ".5,-1,2)");
  }
  shown += Pass(filter, "Lumvera - cannot add new material.");
  shown += LeftOutNote(filter);
  EXPECT_EQ(shown,
            "lumvera-run: field: Lumvera - maybe an object sticks out of the grid!\n"
            "lumvera-run: field:   pt=(0.5,-1,2)\n"
            "lumvera-run: field: Lumvera - maybe an object sticks out of the grid!\n"
            "lumvera-run: field:   pt=(1.5,-1,2)\n"
            "lumvera-run: field: Lumvera - maybe an object sticks out of the grid!\n"
            "lumvera-run: field:   pt=(2.5,-1,2)\n"
            "lumvera-run: field: Lumvera - cannot add new material.\n"
            "lumvera-run: field: 1994 more lines like those above left out\n");

  // Lines Lumvera prints because the user asked for them all stay.
  MessageFilter verbose;
  verbose.cut_floods = false;
  for (int i = 0; i < 10; ++i) EXPECT_NE(Pass(verbose, "Lumvera - hit at depth 1"), "");
  EXPECT_EQ(LeftOutNote(verbose), "");
}

}  // namespace

}  // namespace lumvera
