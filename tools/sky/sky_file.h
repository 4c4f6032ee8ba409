// The sky file lumvera-sky writes: comment lines that say what the table holds and how it
// is laid out, then the table; and the report of its resolution and discretisation error.
#pragma once

#include <string>
#include <vector>

#include "tools/sky/scene_frame.h"
#include "tools/sky/sky_model.h"
#include "tools/sky/sky_table.h"

namespace lumvera {

// What the file is asked to hold.
struct SkyRequest {
  SkyModel model;
  bool sun_given = false;
  double sun_elevation = 0;  // degrees above the horizon
  double sun_azimuth = 0;    // compass degrees: from north, clockwise
  NorthAxis north = NorthAxis::PLUS_Z;
  int columns = DEFAULT_SKY_COLUMNS;
  int rows = DEFAULT_SKY_ROWS;
};

struct SkyFile {
  ModelSkyTable table;
  // E[cos zenith] of the directions Lumvera draws from the table, and the model's own.
  double table_mean_cosine = 0;
  double model_mean_cosine = 0;
  double relative_error = 0;  // (table - model) / model
  std::string text;
};

// The sun in the table's frame: radians, the azimuth from +z towards +x. Straight up
// when no sun was given.
SunAngles SceneSun(const SkyRequest& request);

// The table, its figures and the file's text.
SkyFile MakeSkyFile(const SkyRequest& request);

// The lines that tell the user what was written (without the program's name).
std::vector<std::string> SkyFileReport(const SkyRequest& request, const SkyFile& file,
                                       const std::string& path);

}  // namespace lumvera
