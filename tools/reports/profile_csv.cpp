// Writing the profile's CSV file.
#include "tools/reports/profile_csv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/reports/csv_cell.h"

namespace lumvera {

namespace {

// NaN becomes an empty cell. Other values get six significant digits, e.g. 0.0123456789 becomes
// 0.0123457.
std::string Cell(double value) {
  if (std::isnan(value)) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

bool WriteProfileCsv(const std::string& path, const ProfileReport& report, std::string& error) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    error = "cannot write the profile " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  // Heights scale by m and areas by m². With m = 0.01, a layer 50 units up is at 0.5 m, and 100
  // square units of leaf is 0.01 m².
  const double m = report.metres_per_unit;
  // The absorbed column's header goes through CsvCell because it contains the light unit.
  std::fprintf(out, "bottom (m),top (m),leaf area (m\xc2\xb2),LAI,%s,absorbed error,Beer's law\n",
               CsvCell("absorbed (" + report.light_unit + ")").c_str());
  for (const ProfileLayer& layer : report.profile.layers) {
    // LAI is this layer's leaf area over the ground, with both in scene units so m cancels out.
    // Without a ground it is NaN, and so an empty cell.
    const double lai = report.ground_area > 0 ? layer.leaf_area / report.ground_area : std::nan("");
    std::fprintf(out, "%s,%s,%s,%s,%s,%s,%s\n", Cell(layer.bottom * m).c_str(),
                 Cell(layer.top * m).c_str(), Cell(layer.leaf_area * m * m).c_str(),
                 Cell(lai).c_str(), Cell(layer.absorbed).c_str(), Cell(layer.error).c_str(),
                 Cell(report.beer ? layer.beer : std::nan("")).c_str());
  }
  // Stream errors are checked once after all rows are written. fclose is checked too because
  // buffered data is flushed there. A partly written file is left in place.
  bool failed = std::ferror(out) != 0;
  failed = std::fclose(out) != 0 || failed;
  if (failed) {
    error = "cannot write the profile " + path;
    return false;
  }
  return true;
}

}  // namespace lumvera
