// Reading a specification file's lines into a scene's settings with the one
// directive table.
#pragma once

#include <cstdio>

#include "lumvera/status.h"
#include "specification/directive_reading.h"
#include "specification/directive_table.h"

namespace lumvera {

struct LightScene;

// Reads the directives and material lines of an open stream into the scene's
// settings, which keep what they held before. With open_named_files false the
// obstacle and sky files that directives name are left unread, so the reader
// touches nothing but the stream and the settings.
Status ReadSpecificationStream(LightScene& scene, std::FILE* file, bool open_named_files);

// Reads an open stream into the scene's settings as lumvera-run's copy of it
// reaches Lumvera: comment lines left out, the files it names unread. Prints
// nothing; everything Lumvera would report, correct or ignore goes into
// check, with the line number in the stream.
void CheckSpecificationStream(LightScene& scene, std::FILE* file, SpecificationCheck& check);

}  // namespace lumvera
