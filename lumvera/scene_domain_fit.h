// The domain of a library scene: the light model's, checked against every
// organ corner, or, when it gives neither "domain size" nor "position", one
// chosen around the organs and obstacles as lumvera-run chooses it. In a
// periodic canopy the organs may cross the domain's x and z sides: they are
// cut there and wrapped into it.
#pragma once

#include <vector>

#include "light/light_scene.h"
#include "lumvera/periodic_wrap.h"
#include "lumvera/scene_organs.h"
#include "lumvera/status.h"
#include "specification/light_specification.h"

namespace lumvera {

// Sets the scene's grid to the domain; fails (BAD_INPUT) with lumvera-run's
// message for the first organ corner outside a domain the light model gives
// (in a periodic canopy, only above or below it). When a periodic canopy's
// triangles cross or lie beyond its sides, `wrapped` gets them wrapped into it
// and the scene's messages say so once; otherwise `wrapped` is left empty.
Status FitDomain(const LightSpecification& spec, const std::vector<SceneOrgan>& organs,
                 const std::vector<float>& triangles, LightScene& scene, WrappedTriangles& wrapped);

}  // namespace lumvera
