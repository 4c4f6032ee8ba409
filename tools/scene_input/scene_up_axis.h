// The axis that points up in an OBJ scene. Lumvera's y is up; many modelling programs
// write z up, and such a scene is turned before it goes to the field.
#pragma once

#include <string>

#include "tools/scene_input/obj_reader.h"

namespace lumvera {

enum class UpAxis { Y, Z };

// "y" or "z". False with a message for another word.
bool ParseUpAxis(const char* text, UpAxis& up, std::string& error);

// Turns a z-up scene so that y is up: (x, y, z) becomes (-x, z, y). This is a rotation (a
// half turn about the diagonal between the y and z axes), so faces keep their upper sides,
// and the file's +y, north in a z-up world of east +x, becomes +z, Lumvera's north, with
// east at -x as Lumvera has it.
void TurnToYUp(ObjScene& scene);

}  // namespace lumvera
