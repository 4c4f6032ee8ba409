// Turning the light sources of the specification file into unit directions
// with their perpendicular axes and their shares of the rays.
#pragma once

#include "lumvera/message.h"

namespace lumvera {

struct FieldSettings;

// Normalises and reverses each source's direction, sets its xvec and yvec,
// and divides every intensity by the sum of all of them. When the sum is not
// above 0 every source gets an equal share.
void PrepareLightSources(FieldSettings& settings, const MessageSink& messages);

}  // namespace lumvera
