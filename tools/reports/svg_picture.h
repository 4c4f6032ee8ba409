// The canopy as an SVG picture: every face one filled and outlined path, coloured by
// its organ's value, drawn back to front over the obstacles in grey; a title line, a
// colour bar with round ticks, a scale bar in metres, a north arrow and, at a place, the
// sun's path.
#pragma once

#include <string>
#include <vector>

#include "tools/reports/sun_path_inset.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"
#include "tools/scene_input/obstacle_faces.h"

namespace lumvera {

// The viewer looks towards the compass azimuth (0 north, 90 east) and down from the
// elevation; from straight above the picture has north up and east on the right, as a map.
struct PictureView {
  double azimuth_degrees = 0;     // the compass direction the viewer looks towards
  double elevation_degrees = 90;  // above the horizon; 90 looks straight down
  double north[3] = {0, 0, 1};    // the scene's direction of north (level)
};

// The colour scale: the values' range widened to round ticks, or fixed by the user
// (values beyond it take the colour of its end).
struct PictureScale {
  bool fixed = false;
  double low = 0;
  double high = 1;
};

struct Picture {
  const ObjScene* scene = nullptr;
  const std::vector<Organ>* organs = nullptr;
  std::vector<double> value;   // per organ
  std::vector<bool> answered;  // false draws that organ in dark grey
  std::vector<ObstacleFace> obstacles;
  std::string title;           // the line above the drawing
  std::string caption;         // what the colours mean
  std::string unit;            // what the colour scale counts, in a few words (the 3-D page's bar)
  double metres_per_unit = 1;  // the OBJ's unit of length, for the scale bar
  std::vector<SunPoint> sun_path;  // at a place, the sun over the moments; else empty
};

// False with a message when the file cannot be written.
bool WriteSvgPicture(const std::string& path, const Picture& picture, const PictureView& view,
                     const PictureScale& scale, std::string& error);

}  // namespace lumvera
