// The settings of a specification file as the field itself reads them, so the answers
// that lumvera-run asks for fit what Lumvera will send.
#pragma once

#include <string>
#include <vector>

#include "tools/lumvera_run/obstacle_faces.h"

// What the picture and the light model's description take from the scene the reader
// builds, before it is freed.
struct SpecificationScene {
  std::vector<ObstacleFace> obstacles;
  bool sky_usable = false;  // a sky table was read that rays can be drawn from
};

// Reads the file with the field core's reader into field_settings, quietly (Lumvera
// reports the file's problems itself when it reads it), and frees the scene that the
// reader builds. False with a message when the file cannot be opened.
bool ReadFieldSettings(const std::string& path, std::string& error,
                       SpecificationScene* scene = nullptr);
