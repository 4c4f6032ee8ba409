// A sky model's cumulative weights and radiances, laid out for both of Lumvera's readings
// of one table.
#include "tools/sky/sky_table.h"

#include <cstddef>

#include "model/angles.h"
#include "text/number_text.h"
#include "tools/sky/sky_integral.h"

namespace lumvera {

namespace {

// The quadrature cuts every patch of the table into pieces of at most a degree.
constexpr double TABLE_PIECE = PI / 180;

constexpr int CUMULATIVE_DIGITS = 9;
constexpr int RADIANCE_DIGITS = 6;

float AsWritten(double value, int digits) {
  char text[NUMBER_TEXT_SIZE];
  WriteGeneral(text, value, digits);
  return ReadFloatPrefix(text, nullptr);
}

// The weight of radiance x solid angle in strip s of elevations (half a column step
// wide, from the horizon) and segment m of azimuths (between rows m and m + 1).
std::vector<std::vector<double>> StripWeights(const SkyShape& shape, int columns, int rows) {
  const int strips = 2 * (columns - 1);
  const int segments = rows - 1;
  const double strip_width = (PI / 2) / strips;
  const double segment_width = 2 * PI / segments;
  const int strip_pieces = PiecesOf(strip_width, TABLE_PIECE);
  const int segment_pieces = PiecesOf(segment_width, TABLE_PIECE);
  std::vector<std::vector<double>> weights(strips, std::vector<double>(segments));
  for (int s = 0; s < strips; ++s) {
    for (int m = 0; m < segments; ++m) {
      const SkyPatch patch = {s * strip_width, (s + 1) * strip_width, m * segment_width,
                              (m + 1) * segment_width};
      weights[s][m] = IntegrateSky(shape, patch, strip_pieces, segment_pieces).weight;
    }
  }
  return weights;
}

}  // namespace

ModelSkyTable BuildSkyTable(const SkyModel& model, const SunAngles& sun, int columns, int rows) {
  const SkyShape shape = ShapeSky(model, sun);
  const std::vector<std::vector<double>> strips = StripWeights(shape, columns, rows);
  const int segments = rows - 1;
  double total = 0;
  for (const auto& strip : strips)
    for (double weight : strip) total += weight;

  ModelSkyTable table;
  table.columns = columns;
  table.rows = rows;
  table.samples.resize(static_cast<std::size_t>(columns) * rows);
  // The last row climbs from the share of column 0's band (the half step above the
  // horizon) by the share between each two columns.
  double last_row = 0;
  for (int m = 0; m < segments; ++m) last_row += strips[0][m];
  for (int i = 0; i < columns; ++i) {
    // Strips 2i - 2 and 2i - 1 lie between columns i - 1 and i; strips 2i - 1 and 2i
    // make column i's band.
    std::vector<double> band(segments, 0.0);
    double band_total = 0;
    for (int m = 0; m < segments; ++m) {
      if (i > 0) {
        last_row += strips[2 * i - 2][m] + strips[2 * i - 1][m];
        band[m] += strips[2 * i - 1][m];
      }
      if (i < columns - 1) band[m] += strips[2 * i][m];
      band_total += band[m];
    }
    const double column_top = last_row / total;
    double across = 0;
    for (int j = 0; j < rows; ++j) {
      if (j > 0) across += band[j - 1];
      const double cumulative = j == rows - 1 ? column_top : column_top * (across / band_total);
      table.samples[static_cast<std::size_t>(j) * columns + i].cumulative =
          static_cast<float>(cumulative);
    }
    const float radiance =
        AsWritten(MeanRadianceAtZenith(shape, i * (PI / 2) / (columns - 1)), RADIANCE_DIGITS);
    for (int j = 0; j < rows; ++j)
      table.samples[static_cast<std::size_t>(j) * columns + i].radiance = radiance;
  }
  return table;
}

SkyTable ViewSkyTable(ModelSkyTable& table) {
  return {table.columns, table.rows, table.samples.data(), false, false};
}

std::string SkyTableLines(const ModelSkyTable& table) {
  std::string text = std::to_string(table.columns) + "x" + std::to_string(table.rows) + "\n";
  text.reserve(text.size() + table.samples.size() * 24);
  char number[NUMBER_TEXT_SIZE];
  for (const SkySample& sample : table.samples) {
    text.append(number, WriteGeneral(number, sample.cumulative, CUMULATIVE_DIGITS));
    text += ' ';
    text.append(number, WriteGeneral(number, sample.radiance, RADIANCE_DIGITS));
    text += '\n';
  }
  return text;
}

}  // namespace lumvera
