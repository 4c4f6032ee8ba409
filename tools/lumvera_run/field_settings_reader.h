// The settings of a specification file as Lumvera will read lumvera-run's copy of it, so
// the answers that lumvera-run asks for fit what Lumvera will send, and the problems
// Lumvera would only mention (or not even that) stop the run before it starts.
#pragma once

#include <string>

#include "light/sky.h"
#include "specification/light_specification.h"

namespace lumvera {

// Reads the file with the field core's own directive table into spec, without starting
// anything of the field and without a message; spec.check gets every line Lumvera would
// not understand, correct or ignore. False with a message when the file cannot be opened.
bool ReadFieldSettings(const std::string& path, LightSpecification& spec, std::string& error);

// Reads the sky file that the specification file names into sky, as Lumvera will: false
// (after the sky reader's own message) when Lumvera would light the scene without it.
bool SkyFileReadable(const SpecificationCheck& check, SkyTable& sky, std::string& error);

}  // namespace lumvera
