// Turning one communication module from a master into scene geometry and
// queries: polygons of its data block, or the module that follows it.
#pragma once

#include "comm/comm_module.h"
#include "lumvera/status.h"

namespace lumvera {

struct FieldLink;
struct LightScene;

// Reads the module's data block, if any, into fans of triangles with one
// query per triangle; without triangles, builds the 'T' or 'P' primitive of
// the following module at the turtle with one query, or applies an 'L'
// module to the source spectrum. Fails when memory runs out.
Status ProcessCommModule(LightScene& scene, FieldLink& link, int master, int module_id,
                         ModulePair two_modules, const TurtleState& turtle);

}  // namespace lumvera
