// The reference page says what the directive table says: its directives' part is the
// one the table writes, and the page's other parts name every directive they use.
#include "tools/reference_page/directive_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "specification/directive_table.h"

namespace lumvera {

namespace {

std::string ReadPage() {
  std::stringstream page;
  // A file that cannot be read gives an empty page, and the marker assertion below then fails with
  // its message.
  page << std::ifstream(std::string(LUMVERA_SOURCE_DIR) + "/docs/specification-file.md").rdbuf();
  return page.str();
}

TEST(DirectivePage, PageHoldsWhatTheTableWrites) {
  const std::string page = ReadPage();
  std::string expected;
  // The page is rebuilt from the table's current output; it equals itself only when the text
  // between its markers is exactly what the table writes now.
  ASSERT_TRUE(ReplaceDirectiveReference(page, DirectiveReference(), expected))
      << "docs/specification-file.md lacks the directives' marker lines";
  EXPECT_TRUE(page == expected)
      << "docs/specification-file.md is out of step with the directive table; run "
         "`cmake --build build --target reference_page` and commit the page";
}

TEST(DirectivePage, EveryDirectiveHasItsSectionWithDefaultAndEffect) {
  const std::string reference = DirectiveReference();
  for (const Directive& directive : DIRECTIVES) {
    SCOPED_TRACE(directive.keyword);
    // The heading is matched with both backticks and the newline, so a keyword that begins another
    // keyword does not match the longer one's section.
    const std::size_t section = reference.find("### `" + std::string(directive.keyword) + "`\n");
    ASSERT_NE(section, std::string::npos);
    // Searching from past this section's own "### " finds the next heading; for the last section
    // this gives npos, and substr then takes the rest of the text.
    const std::size_t next = reference.find("### ", section + 4);
    const std::string text = reference.substr(section, next - section);
    // The Default line must match DefaultText exactly, so the section and the overview table
    // agree.
    EXPECT_NE(text.find("- Default: " + DefaultText(directive) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(directive.effect), std::string::npos) << text;
  }
  // Defaults as the file would say them.
  EXPECT_NE(
      reference.find("| `domain size` | three numbers: the extent along x, y and z (y is up), "
                     "as 3x1x2.6 or 3 1 2.6 | 2 2 2 |"),
      std::string::npos);
  // These pin DefaultText's output for particular directives to literal text, so a change of
  // formatting fails here as well as on the page.
  EXPECT_NE(reference.find("- Default: 0.35 0 0.55 0 1.4 for every sample\n"), std::string::npos);
  EXPECT_NE(reference.find("- Default: parcinopy\n"), std::string::npos);
  EXPECT_NE(reference.find("- Default: 0, 0.7\n"), std::string::npos);
}

}  // namespace

}  // namespace lumvera
