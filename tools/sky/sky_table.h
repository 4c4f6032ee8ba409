// A sky model's table in the layout Lumvera reads: one table that serves both the draw
// of directions towards the sky (columns counted from the horizon) and the lookup of the
// sky's value by rays leaving the scene (columns counted from the zenith).
#pragma once

#include <string>
#include <vector>

#include "light/sky.h"
#include "tools/sky/sky_model.h"

namespace lumvera {

// 5 degrees between columns, 10 degrees between rows.
constexpr int DEFAULT_SKY_COLUMNS = 19;
constexpr int DEFAULT_SKY_ROWS = 37;
// The draw needs two of each; the largest tables have about a million samples.
constexpr int MIN_SKY_COLUMNS = 2;
constexpr int MAX_SKY_COLUMNS = 1000;
constexpr int MIN_SKY_ROWS = 2;
constexpr int MAX_SKY_ROWS = 1000;

// Sample (i, j), column i of row j, is samples[j * columns + i], as in Lumvera's table.
struct ModelSkyTable {
  int columns = 0;
  int rows = 0;
  std::vector<SkySample> samples;
};

// The table of a model under a sun whose azimuth is in Lumvera's scene frame (from +z
// towards +x).
//
// Cumulative weights, for the draw: column i lies at elevation i * 90 / (columns - 1)
// degrees, row j at azimuth j * 360 / (rows - 1). The last row rises from column k - 1 to
// column k by the share of radiance x solid angle between their elevations; its column 0
// holds the share of the half step above the horizon, which the draw does not use but
// which lets column 0 rise. Row 0 is 0; down each column the weights rise to the last
// row's value in the way radiance x solid angle is spread over the azimuths in the
// column's own band (half a step of elevation either side of it: the directions whose
// azimuth the draw takes from that column).
//
// Radiances, for the lookup: the sky's radiance at zenith angle i * 90 / (columns - 1)
// degrees, relative to the zenith's and averaged over the azimuths, in column i of every
// row (Lumvera reads row 0).
//
// Values are rounded as the sky file writes them, so the table is the one Lumvera reads.
ModelSkyTable BuildSkyTable(const SkyModel& model, const SunAngles& sun, int columns, int rows);

// Lumvera's view of the table, reading the samples in place.
SkyTable ViewSkyTable(ModelSkyTable& table);

// The table as the sky file holds it: the header "COLUMNSxROWS", then one line per sample,
// row 0 first, "cumulative radiance". Cumulative weights have nine significant digits, so
// the float read back is the one written; radiances six.
std::string SkyTableLines(const ModelSkyTable& table);

}  // namespace lumvera
