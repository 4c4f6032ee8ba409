// What the pictures' colours show, as --colour chooses: the organs' relative light,
// their absorbed light, or that per area; in physical units under a place's light.
#pragma once

#include <string>

#include "tools/reports/organ_table.h"
#include "tools/reports/relative_light.h"
#include "tools/reports/svg_picture.h"

namespace lumvera {

enum class ColourMeaning { RELATIVE, ABSORBED, PER_AREA };

// Reads "relative", "absorbed" or "per-area"; false with a message otherwise.
bool ParseColourMeaning(const char* text, ColourMeaning& meaning, std::string& error);

// Sets the picture's values, caption and unit from the table. Relative light needs an
// unshaded leaf; without one (rays from objects) the colours show the light per area.
void ColourPicture(ColourMeaning meaning, const OrganTable& table, const LightModel& light,
                   Picture& picture);

}  // namespace lumvera
