// The field program's side of the engine's callbacks: every message on the
// standard error stream, byte for byte as it is told, and obstacle files read
// through the C preprocessor.
#pragma once

#include "lumvera/message.h"

namespace lumvera {

struct LightScene;

// Prints each message whole on the standard error stream.
const MessageSink& StandardErrorSink();

// Gives the field's scene that sink and the C preprocessor for its obstacles.
void ConnectFieldScene(LightScene& scene);

}  // namespace lumvera
