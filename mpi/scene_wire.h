// What the other ranks need of a step to trace its blocks, as bytes: the
// settings, the domain and every primitive entered (in order, with its
// materials), the sky table, the queries, the seed and the step's place.
// A rank that reads them holds a scene whose tracing structure, random
// streams and walks are those of the scene they came from.
#pragma once

#include <cstddef>
#include <vector>

#include "light/light_scene.h"
#include "lumvera/status.h"

namespace lumvera {

// Replaces `out` with the step's bytes.
void PackStepScene(const LightScene& scene, std::vector<char>& out);

// Makes `scene` the step the bytes describe, quiet (verbose 0, the sky's
// reports taken as made: rank 0 says what there is to say). Fails when the
// bytes are not a whole step or memory runs out.
Status UnpackStepScene(const char* data, std::size_t size, LightScene& scene);

}  // namespace lumvera
