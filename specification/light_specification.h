// A specification file's settings as a value: read with the one directive
// table and put into any scene later, so that a caller reads a file without
// touching a scene in use.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lumvera/status.h"
#include "model/settings.h"
#include "specification/directive_reading.h"

namespace lumvera {

struct LightScene;

struct LightSpecification {
  FieldSettings settings;
  std::int32_t grid_size[3];
  float domain_size[3];
  float position[3];  // lowest corner of the domain
  bool seeded;        // a "seed" line was read
  std::int32_t seed;
  // The files it names, as written (the last of each), and every line that
  // Lumvera would not understand, correct or ignore, or that would not light
  // the canopy as it reads (a decimal comma, a sun below the horizon).
  SpecificationCheck check;
  // The folder relative file names are read from; empty for the working
  // directory.
  std::string base_directory;
};

// Reads a specification from an open stream, every setting starting at its
// default. Comment lines are left out as in lumvera-run's copy; the files it
// names are not read. Prints nothing: problems go into the check.
LightSpecification ReadLightSpecification(std::FILE* file);

// The same from a text, and from a file (false, with the reason in error,
// when it cannot be opened); both add the checks of the text's numbers and
// light sources to the check's problems.
LightSpecification LightSpecificationFromText(const std::string& text,
                                              const std::string& base_directory = "");
bool ReadLightSpecificationFile(const std::string& path, LightSpecification& out,
                                std::string& error);

// A file the specification names, relative to its base directory.
std::string ResolvedPath(const LightSpecification& spec, const std::string& name);

// Puts the light model's settings, domain and grid and seed into the scene,
// then reads the sky file and the obstacles it names as Lumvera does (with
// Lumvera's messages on the way) and prepares the light sources. The scene's
// primitives are emptied and its grid prepared. Fails when memory runs out,
// and (NOT_FOUND) when a file it names cannot be read, where Lumvera would
// go on without it.
Status ApplyLightSpecification(const LightSpecification& spec, LightScene& scene);

}  // namespace lumvera
