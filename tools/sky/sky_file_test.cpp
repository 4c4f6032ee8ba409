// The sky file's comments and the report: what the file holds, in the user's words, and
// the table's figures against values worked out here by hand.
#include "tools/sky/sky_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/angles.h"

namespace lumvera {

namespace {

// E[cos zenith] of the draws from an overcast table of n columns, from the shares of its
// bands in closed form: the weight below elevation e is the integral of
// (1 + 2 sin e) / 3 cos e, that is (sin e + sin^2 e) / 3, and the draws within a band are
// even in elevation.
double OvercastTableMeanCosine(int n) {
  const double step = (PI / 2) / (n - 1);
  const auto below = [](double e) { return std::sin(e) + std::sin(e) * std::sin(e); };
  double weighted = 0, total = 0;
  for (int k = 1; k < n; ++k) {
    const double share = below(k * step) - below((k - 1) * step);
    weighted += share * (std::cos((k - 1) * step) - std::cos(k * step)) / step;
    total += share;
  }
  return weighted / total;
}

TEST(SkyFileTest, FiguresOfTheOvercastSkyAgreeWithTheClosedForm) {
  for (int columns : {2, 7, 19, 91}) {
    SkyRequest request;
    request.model = {SkyKind::OVERCAST, 0};
    request.columns = columns;
    const SkyFile file = MakeSkyFile(request);
    EXPECT_NEAR(file.model_mean_cosine, 7.0 / 12, 1e-12) << columns;
    // The table holds floats: six or seven significant digits.
    EXPECT_NEAR(file.table_mean_cosine, OvercastTableMeanCosine(columns), 1e-6) << columns;
    EXPECT_NEAR(file.relative_error, (OvercastTableMeanCosine(columns) - 7.0 / 12) / (7.0 / 12),
                2e-6)
        << columns;
  }
}

TEST(SkyFileTest, CommentsSayWhatTheTableHoldsAndHowItIsLaidOut) {
  SkyRequest request;
  request.model = {SkyKind::CIE, 12};
  request.sun_given = true;
  request.sun_elevation = 30;
  request.sun_azimuth = 135;
  request.north = NorthAxis::MINUS_Z;
  const SkyFile file = MakeSkyFile(request);
  const std::string comments = file.text.substr(0, file.text.find("19x37\n"));
  char figures[160];
  std::snprintf(figures, sizeof figures,
                "%.5f from the table, %.5f in the model; discretisation error %+.3g %%",
                file.table_mean_cosine, file.model_mean_cosine, 100 * file.relative_error);
  EXPECT_EQ(comments,
            "# Sky file for Lumvera, written by lumvera-sky.\n"
            "# Model: cie:12, CIE standard general sky 12: CIE standard clear sky, low "
            "turbidity.\n"
            "# Sun: 30 degrees above the horizon at compass azimuth 135 degrees; north is the "
            "scene's -z axis,\n"
            "#   so the sun stands at azimuth 45 degrees of the table (from +z towards +x).\n"
            "# Resolution: 19 columns x 37 rows; columns 5 degrees apart, rows 10 degrees "
            "apart.\n"
            "# Each sample line holds a cumulative weight and a radiance; row 0 comes first.\n"
            "# Drawing the directions of incoming light: the columns are elevations from the "
            "horizon (0) to the\n"
            "#   zenith (90 degrees), the rows azimuths from +z towards +x (0 to 360 degrees). "
            "The last row\n"
            "#   rises between two columns by the share of radiance x solid angle between their "
            "elevations\n"
            "#   (its column 0 holds the share of the half step above the horizon). Down each "
            "column the\n"
            "#   weights rise from 0 as radiance x solid angle spreads over the azimuths within "
            "half a step\n"
            "#   of the column's elevation.\n"
            "# Looking up the sky for rays that leave the scene: the columns are zenith angles "
            "from the\n"
            "#   zenith (0) to the horizon (90 degrees). The radiance in column i is the sky's "
            "at zenith\n"
            "#   angle i x 5 degrees, averaged over the azimuths, relative to the zenith's; "
            "Lumvera reads\n"
            "#   row 0, and every row repeats it.\n"
            "# Mean cosine of the zenith angle of the drawn directions:\n"
            "#   " +
                std::string(figures) + ".\n");
  // The table follows at once, every line of it a sample.
  EXPECT_EQ(file.text.substr(comments.size()), SkyTableLines(file.table));
}

TEST(SkyFileTest, TheReportNamesTheFileTheSkyAndItsFigures) {
  SkyRequest request;
  request.model = {SkyKind::OVERCAST, 0};
  request.columns = 91;
  request.rows = 2;
  SkyFile file = MakeSkyFile(request);
  // Figures fixed here so that the text is exact.
  file.table_mean_cosine = 0.5831234;
  file.model_mean_cosine = 7.0 / 12;
  file.relative_error = -0.0000364;
  EXPECT_EQ(SkyFileReport(request, file, "sky.txt"),
            (std::vector<std::string>{
                "wrote sky.txt: overcast",
                "resolution 91 x 2: elevations 1 degree apart, azimuths 360 degrees apart",
                "mean cosine of the zenith angle: 0.58312 from the table, 0.58333 in the model; "
                "discretisation error -0.00364 %"}));

  request.model = {SkyKind::CIE, 15};
  request.sun_given = true;
  request.sun_elevation = 5;
  request.sun_azimuth = 270.5;
  request.north = NorthAxis::PLUS_X;
  request.columns = 19;
  request.rows = 37;
  file.relative_error = 0.0077465;
  EXPECT_EQ(SkyFileReport(request, file, "out/sky.txt"),
            (std::vector<std::string>{
                "wrote out/sky.txt: cie:15, sun 5 degrees high at compass azimuth 270.5 (north +x)",
                "resolution 19 x 37: elevations 5 degrees apart, azimuths 10 degrees apart",
                "mean cosine of the zenith angle: 0.58312 from the table, 0.58333 in the model; "
                "discretisation error +0.775 %"}));
}

TEST(SkyFileTest, TheSunStandsInTheTablesFrame) {
  SkyRequest request;
  request.model = {SkyKind::CIE, 12};
  EXPECT_EQ(SceneSun(request).zenith, 0);  // no sun given: straight up
  request.sun_given = true;
  request.sun_elevation = 30;
  request.sun_azimuth = 90;  // east, which is -x when +z is north
  const SunAngles sun = SceneSun(request);
  EXPECT_NEAR(sun.zenith, PI / 3, 1e-12);
  EXPECT_NEAR(sun.azimuth, 3 * PI / 2, 1e-12);
}

}  // namespace

}  // namespace lumvera
