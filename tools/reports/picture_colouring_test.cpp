// What --colour shows: the values, the bar's unit and the caption, with and without the
// physical columns of a run at a place.
#include "tools/reports/picture_colouring.h"

#include <gtest/gtest.h>

namespace lumvera {

namespace {

// The two organs differ under each meaning, so a wrong column shows. Without physical columns,
// absorbed is 0.5 × 2 = 1 and 1.5 × 0.5 = 0.75, and per area is 0.5 and 1.5. The physical columns
// carry their own numbers (10, 7.5 and 500, 1500) and are filled only when asked for.
OrganTable TwoOrgans(bool physical) {
  OrganTable table;
  OrganRow a;
  a.area = 2;
  a.answered = true;
  a.absorbed_per_area = 0.5;
  a.relative = 0.25;
  OrganRow b = a;
  b.area = 0.5;
  b.absorbed_per_area = 1.5;
  b.relative = 0.75;
  if (physical) {
    table.physical_unit = "\xc2\xb5mol/s PAR";
    a.area_m2 = 0.02, a.absorbed = 10, a.absorbed_per_m2 = 500;
    b.area_m2 = 0.005, b.absorbed = 7.5, b.absorbed_per_m2 = 1500;
  }
  table.rows = {a, b};
  return table;
}

// Each case parses the word, colours the two organs with the case's unshaded leaf, and compares
// values and unit exactly. The caption is only checked for containing a telling piece of text.
TEST(PictureColouringTest, TheColoursShowWhatWasChosenInTheRunsUnit) {
  struct Case {
    const char* what;
    bool physical;
    double unshaded_leaf;
    std::vector<double> values;
    std::string unit;
  };
  const Case cases[] = {
      {"relative", false, 2, {0.25, 0.75}, "relative light (1: an unshaded leaf)"},
      // Without an unshaded leaf, relative light falls back to the light per area.
      {"relative", false, 0, {0.5, 1.5}, "absorbed light per unit area"},
      {"absorbed", false, 2, {1, 0.75}, "absorbed light"},
      {"per-area", false, 2, {0.5, 1.5}, "absorbed light per unit area"},
      {"relative", true, 1, {0.25, 0.75}, "relative light (1: an unshaded leaf)"},
      {"absorbed", true, 1, {10, 7.5}, "absorbed light (\xc2\xb5mol/s PAR)"},
      {"per-area", true, 1, {500, 1500}, "absorbed per m\xc2\xb2 (\xc2\xb5mol/s PAR)"},
  };
  for (const Case& c : cases) {
    // This is overwritten by a successful parse. The ASSERT stops the case if the parse fails.
    ColourMeaning meaning = ColourMeaning::RELATIVE;
    std::string error;
    ASSERT_TRUE(ParseColourMeaning(c.what, meaning, error)) << error;
    LightModel light;
    light.unshaded_leaf = c.unshaded_leaf;
    Picture picture;
    ColourPicture(meaning, TwoOrgans(c.physical), light, picture);
    EXPECT_EQ(picture.value, c.values) << c.what << " " << c.physical;
    EXPECT_EQ(picture.unit, c.unit) << c.what << " " << c.physical;
    // A relative caption never names the physical unit, so for relative light, and whenever the
    // columns are absent, the caption need only contain "colour: ".
    EXPECT_NE(
        picture.caption.find(c.physical && meaning != ColourMeaning::RELATIVE ? "\xc2\xb5mol/s PAR"
                                                                              : "colour: "),
        std::string::npos)
        << picture.caption;
  }
  // An unknown word must fail with this exact message, with the word quoted.
  ColourMeaning meaning;
  std::string error;
  EXPECT_FALSE(ParseColourMeaning("lux", meaning, error));
  EXPECT_EQ(error, "--colour needs relative, absorbed or per-area, not 'lux'");
}

// The default keeps the caption that the pictures have always had.
TEST(PictureColouringTest, TheDefaultIsTheRelativeLightOfBefore) {
  // Colours with a default LightModel and checks the relative caption word for word.
  Picture picture;
  ColourPicture(ColourMeaning::RELATIVE, TwoOrgans(false), LightModel{}, picture);
  EXPECT_EQ(picture.caption,
            "colour: absorbed light relative to an unshaded horizontal black leaf");
}

}  // namespace

}  // namespace lumvera
