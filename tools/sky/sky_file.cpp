// The sky file's comment lines and the report of what lumvera-sky wrote.
#include "tools/sky/sky_file.h"

#include <cstdarg>
#include <cstdio>

#include "light/sky_mean_cosine.h"
#include "model/angles.h"
#include "model/message.h"
#include "tools/sky/sky_integral.h"

namespace lumvera {

namespace {

// The declaration carries LUMVERA_PRINTF(1, 2), naming argument 1 as the format and the arguments
// from 2 on.
std::string Format(const char* format, ...) LUMVERA_PRINTF(1, 2);

std::string Format(const char* format, ...) {
  // Output is cut at 511 characters; the longest format of Comments stays well below that.
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

// Columns span 0 to 90 degrees with both ends included, so n columns have n - 1 steps: 91 columns
// lie 1 degree apart, and 73 rows over 360 degrees lie 5 apart.
double ColumnStep(const SkyRequest& request) { return 90.0 / (request.columns - 1); }
double RowStep(const SkyRequest& request) { return 360.0 / (request.rows - 1); }

// "1 degree", "5 degrees", "0.09009 degrees".
std::string DegreesText(double angle) {
  // Singular only for exactly 1; 90 / 999 prints as "0.09009 degrees".
  return Format("%.4g degree%s", angle, angle == 1 ? "" : "s");
}

std::string SunText(const SkyRequest& request) {
  // A sky that does not depend on the sun gets no sun position in the header.
  if (!SkyDependsOnSun(request.model)) return "not used: this sky is the same in every azimuth";
  // The compass azimuth is also given as the table's scene azimuth, e.g. compass 90 with north +z
  // becomes 270.
  return Format(
      "%g degrees above the horizon at compass azimuth %g degrees; north is the scene's %s "
      "axis,\n#   so the sun stands at azimuth %g degrees of the table (from +z towards +x)",
      request.sun_elevation, request.sun_azimuth, NorthAxisName(request.north),
      SceneAzimuth(request.sun_azimuth, request.north));
}

std::string MeanCosineText(const SkyFile& file) {
  // relative_error is a fraction, printed as a signed percentage: 0.0012 reads "+0.12 %".
  return Format("%.5f from the table, %.5f in the model; discretisation error %+.3g %%",
                file.table_mean_cosine, file.model_mean_cosine, 100 * file.relative_error);
}

// Every line starts with "#", so the whole header comes before the table lines as comment text.
std::string Comments(const SkyRequest& request, const SkyFile& file) {
  const double column_step = ColumnStep(request);
  std::string text = "# Sky file for Lumvera, written by lumvera-sky.\n";
  text +=
      "# Model: " + SkyModelName(request.model) + ", " + SkyModelDescription(request.model) + ".\n";
  text += "# Sun: " + SunText(request) + ".\n";
  text += Format("# Resolution: %d columns x %d rows; columns %s apart, rows %s apart.\n",
                 request.columns, request.rows, DegreesText(column_step).c_str(),
                 DegreesText(RowStep(request)).c_str());
  text +=
      "# Each sample line holds a cumulative weight and a radiance; row 0 comes first.\n"
      "# Drawing the directions of incoming light: the columns are elevations from the "
      "horizon (0) to the\n"
      "#   zenith (90 degrees), the rows azimuths from +z towards +x (0 to 360 degrees). The "
      "last row\n"
      "#   rises between two columns by the share of radiance x solid angle between their "
      "elevations\n"
      "#   (its column 0 holds the share of the half step above the horizon). Down each column "
      "the\n"
      "#   weights rise from 0 as radiance x solid angle spreads over the azimuths within half "
      "a step\n"
      "#   of the column's elevation.\n";
  text += Format(
      "# Looking up the sky for rays that leave the scene: the columns are zenith angles from "
      "the\n"
      "#   zenith (0) to the horizon (90 degrees). The radiance in column i is the sky's at "
      "zenith\n"
      "#   angle i x %s, averaged over the azimuths, relative to the zenith's; "
      "Lumvera reads\n"
      "#   row 0, and every row repeats it.\n",
      DegreesText(column_step).c_str());
  text += "# Mean cosine of the zenith angle of the drawn directions:\n#   " +
          MeanCosineText(file) + ".\n";
  return text;
}

}  // namespace

SunAngles SceneSun(const SkyRequest& request) {
  if (!request.sun_given) return {};
  // Zenith angle and table azimuth in radians: a sun 30 degrees high is 60 degrees from the
  // zenith.
  return {Radians(90 - request.sun_elevation),
          Radians(SceneAzimuth(request.sun_azimuth, request.north))};
}

SkyFile MakeSkyFile(const SkyRequest& request) {
  const SunAngles sun = SceneSun(request);
  SkyFile file;
  // The table comes first and both mean cosines before Comments, which prints them in the header.
  file.table = BuildSkyTable(request.model, sun, request.columns, request.rows);
  file.table_mean_cosine = MeanSkyCosine(ViewSkyTable(file.table));
  file.model_mean_cosine = ModelMeanCosine(ShapeSky(request.model, sun));
  // Table against model as a fraction of the model: 0.501 against 0.5 gives 0.002.
  file.relative_error = (file.table_mean_cosine - file.model_mean_cosine) / file.model_mean_cosine;
  file.text = Comments(request, file) + SkyTableLines(file.table);
  return file;
}

std::vector<std::string> SkyFileReport(const SkyRequest& request, const SkyFile& file,
                                       const std::string& path) {
  std::string sky = SkyModelName(request.model);
  // The sun is named only for skies that depend on it, as in SunText.
  if (SkyDependsOnSun(request.model))
    sky += Format(", sun %g degrees high at compass azimuth %g (north %s)", request.sun_elevation,
                  request.sun_azimuth, NorthAxisName(request.north));
  // Three lines: the path and sky, the resolution, and the mean cosine.
  return {
      "wrote " + path + ": " + sky,
      Format("resolution %d x %d: elevations %s apart, azimuths %s apart", request.columns,
             request.rows, DegreesText(ColumnStep(request)).c_str(),
             DegreesText(RowStep(request)).c_str()),
      "mean cosine of the zenith angle: " + MeanCosineText(file),
  };
}

}  // namespace lumvera
