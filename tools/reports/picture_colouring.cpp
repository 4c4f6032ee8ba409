// The organs' values that the colours show, and the words for them.
#include "tools/reports/picture_colouring.h"

#include <cstring>

namespace lumvera {

// Matches the whole word exactly, so "Relative" or "per-area " fail. On failure only error is set,
// and meaning keeps whatever it held before.
bool ParseColourMeaning(const char* text, ColourMeaning& meaning, std::string& error) {
  if (std::strcmp(text, "relative") == 0) {
    meaning = ColourMeaning::RELATIVE;
  } else if (std::strcmp(text, "absorbed") == 0) {
    meaning = ColourMeaning::ABSORBED;
  } else if (std::strcmp(text, "per-area") == 0) {
    meaning = ColourMeaning::PER_AREA;
  } else {
    error = std::string("--colour needs relative, absorbed or per-area, not '") + text + "'";
    return false;
  }
  return true;
}

void ColourPicture(ColourMeaning meaning, const OrganTable& table, const LightModel& light,
                   Picture& picture) {
  // Relative light is measured against an unshaded leaf. The `!(x > 0)` form sends a zero,
  // negative or NaN unshaded_leaf to per area. Because this runs before anything else, the caption
  // and unit below also follow the changed meaning.
  if (meaning == ColourMeaning::RELATIVE && !(light.unshaded_leaf > 0))
    meaning = ColourMeaning::PER_AREA;
  // A non-empty physical unit marks a table with physical columns. Without them the absorbed light
  // is rebuilt as per area times area, e.g. 0.5 × 2 = 1.
  const bool physical = !table.physical_unit.empty();
  picture.value.clear();
  for (const OrganRow& row : table.rows) {
    double value = row.relative;
    if (meaning == ColourMeaning::ABSORBED)
      value = physical ? row.absorbed : row.absorbed_per_area * row.area;
    if (meaning == ColourMeaning::PER_AREA)
      value = physical ? row.absorbed_per_m2 : row.absorbed_per_area;
    picture.value.push_back(value);
  }
  // The caption and unit are chosen from the meaning after the fallback, so they name what the
  // values actually show.
  switch (meaning) {
    case ColourMeaning::RELATIVE:
      picture.caption = "colour: absorbed light relative to an unshaded horizontal black leaf";
      picture.unit = "relative light (1: an unshaded leaf)";
      return;
    case ColourMeaning::ABSORBED:
      // The unit is set first so that the caption can repeat it.
      picture.unit = physical ? "absorbed light (" + table.physical_unit + ")" : "absorbed light";
      picture.caption = "colour: the organ's " + picture.unit;
      return;
    case ColourMeaning::PER_AREA:
      picture.unit = physical ? "absorbed per m\xc2\xb2 (" + table.physical_unit + ")"
                              : "absorbed light per unit area";
      picture.caption = "colour: " + picture.unit;
      return;
  }
}

}  // namespace lumvera
