// The sky file a specification file names, read before anything starts, so that a
// file Lumvera could not read stops the run instead of lighting the scene without it.
#pragma once

#include <string>

#include "light/sky.h"
#include "specification/directive_reading.h"

namespace lumvera {

// Reads the sky file that the specification file names into sky, as Lumvera will: false
// (after the sky reader's own message) when Lumvera would light the scene without it.
bool SkyFileReadable(const SpecificationCheck& check, SkyTable& sky, std::string& error);

}  // namespace lumvera
