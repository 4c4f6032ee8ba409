// The light a caller gives a library scene in place of its light model's:
// checked as the specification's light sources and sky are, then put into
// the scene as the field would read them from its file.
#pragma once

#include <string>

#include "light/light_scene.h"
#include "lumvera/lumvera.h"
#include "specification/light_specification.h"

namespace lumvera {

// The light checked and made ready: its sources as the "light source" lines
// the field reads, and its sky's text and name.
struct CheckedLight {
  std::string source_lines;
  std::string sky_text;
  std::string sky_name;
};

// Checks the light against the light model (its sky's path is read from
// the model's base directory): every source above the horizon, of a direction
// and an intensity above 0, no more sources than the field takes, and a sky
// that can be read.
Status CheckSceneLight(const SceneLight& light, const LightSpecification& model,
                       CheckedLight& checked);

// Puts the checked light into the scene in place of its light model's light
// sources and sky; the sources are prepared as the field prepares those of its
// file.
Status ApplySceneLight(const CheckedLight& light, LightScene& scene);

}  // namespace lumvera
