// The specification file: every setting to its default, the directives read
// from the file named on the command line, and the scene that they imply.
#pragma once

#include <cstdio>

#include "lumvera/status.h"
#include "specification/specification_stream.h"

namespace lumvera {

struct LightScene;

// The usage text, on the standard output, for a field started without a
// specification file.
void PrintUsage();

// Sets every setting of the scene to its default, reads the file at path,
// prepares the grid and query list, the light sources, and enters the
// obstacles into the grid. Fails when memory runs out.
Status ReadSpecificationFile(LightScene& scene, const char* path);

}  // namespace lumvera
