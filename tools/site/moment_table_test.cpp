// The light per moment and organ: each field's answer at its moment's worth, the beam and
// the sky apart, in the report's unit per m² and per organ.
#include "tools/site/moment_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/sun/light_units.h"

namespace lumvera {

namespace {

TEST(MomentTable, TimesAreIso8601WithTheOffsetInForce) {
  const Instant noon = LocalToInstant({2024, 6, 21}, 12 * 3600, TimeZone{120});
  EXPECT_EQ(IsoTimestamp(noon, TimeZone{120}), "2024-06-21T12:00:00+02:00");
  EXPECT_EQ(IsoTimestamp(noon, TimeZone{-330}), "2024-06-21T04:30:00-05:30");
  EXPECT_EQ(IsoTimestamp(noon, TimeZone{0}), "2024-06-21T10:00:00+00:00");
}

// Two moments, a sun field for the first and one sky field for both: an organ of 2 units
// (0.5 m per unit: 0.5 m²) that answers 0.6 to the sun and 0.3 to the sky.
TEST(MomentTable, EachFieldCountsAtItsOwnMomentsWorth) {
  SiteMoments moments;
  moments.moments.resize(2);
  moments.moments[0].light.direct_normal = 800;
  moments.moments[0].light.diffuse_horizontal = 100;
  moments.moments[1].light.diffuse_horizontal = 50;
  SitePlan plan;
  plan.sessions.resize(2);
  plan.sessions[0].light = SessionLight::SKY;
  plan.sessions[0].moment = EVERY_MOMENT;
  plan.sessions[0].sky_file.table_mean_cosine = 0.5;
  plan.sessions[1].light = SessionLight::SUN;
  plan.sessions[1].moment = 0;
  const std::vector<FieldLight> fields = {{0, {{0.3, 0.0004, true}}}, {1, {{0.6, 0.0009, true}}}};
  std::vector<Organ> organs(1);
  organs[0].area = 2;
  SiteOptions options;
  options.unit = LightUnit::SOLAR_WATTS;
  options.metres_per_unit = 0.5;
  const std::vector<MomentRow> rows = MomentRows(moments, plan, fields, organs, 1, options);
  ASSERT_EQ(rows.size(), 2u);
  // Per unit area the organ keeps 0.3 of the beam and 0.15 of the sky's 1 / 0.5.
  EXPECT_DOUBLE_EQ(rows[0].beam_per_m2, 0.3 * 800);
  EXPECT_DOUBLE_EQ(rows[0].diffuse_per_m2, 0.15 * 100 / 0.5);
  EXPECT_DOUBLE_EQ(rows[0].total_per_m2, 240 + 30);
  EXPECT_DOUBLE_EQ(rows[0].total, 270 * 0.5);
  EXPECT_DOUBLE_EQ(rows[1].beam_per_m2, 0);
  EXPECT_DOUBLE_EQ(rows[1].diffuse_per_m2, 0.15 * 50 / 0.5);
  // Independent fields: their variances add at their worth.
  const double sigma = std::sqrt(0.0009 * 400 * 400 + 0.0004 * 100 * 100);
  EXPECT_NEAR(rows[0].noise_percent, 100 * sigma / 270, 1e-9);
  // The same in µmol/s PAR.
  options.unit = LightUnit::PAR_MICROMOLES;
  const std::vector<MomentRow> par = MomentRows(moments, plan, fields, organs, 1, options);
  const double expected = SolarWattsToUnit(270, options.unit, options.par);
  EXPECT_NEAR(par[0].total_per_m2, expected, 1e-12 * expected);
}

}  // namespace

}  // namespace lumvera
