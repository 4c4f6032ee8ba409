// The canopy as an SVG picture: every face one filled path, coloured by its organ's
// absorbed light per unit area, drawn back to front, with a colour bar and its range.
#pragma once

#include <string>
#include <vector>

#include "tools/lumvera_run/obj_reader.h"
#include "tools/lumvera_run/scene_modules.h"

struct PictureView {
  double azimuth_degrees = 0;     // about the vertical (y) axis
  double elevation_degrees = 90;  // above the horizon; 90 looks straight down
};

// value per organ (as in organs); answered[o] false draws that organ grey. False with a
// message when the file cannot be written.
bool WriteSvgPicture(const std::string& path, const ObjScene& scene, const std::vector<Organ>& organs,
                     const std::vector<double>& value, const std::vector<bool>& answered,
                     const PictureView& view, const std::string& title, std::string& error);
