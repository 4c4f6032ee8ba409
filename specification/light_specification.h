// A specification file's settings as a value: read with the one directive
// table and put into any scene later, so that a caller reads a file without
// touching a scene in use.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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
  // Lumvera would not understand, correct or ignore.
  SpecificationCheck check;
};

// Reads a specification from an open stream, every setting starting at its
// default. Comment lines are left out as in lumvera-run's copy; the files it
// names are not read. Prints nothing: problems go into the check.
LightSpecification ReadLightSpecification(std::FILE* file);

// The same from a text, and from a file (false, with the reason in error,
// when it cannot be opened).
LightSpecification LightSpecificationFromText(const std::string& text);
bool ReadLightSpecificationFile(const std::string& path, LightSpecification& out,
                                std::string& error);

// Puts the light model's settings, domain and grid and seed into the scene,
// then reads the sky file and the obstacles it names as Lumvera does (with
// Lumvera's messages on failure) and prepares the light sources. The scene's
// primitives are emptied and its grid prepared. Fails only when memory runs out.
Status ApplyLightSpecification(const LightSpecification& spec, LightScene& scene);

}  // namespace lumvera
