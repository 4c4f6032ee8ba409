// The lines after the table: totals, the unshaded leaf, and the canopy's share of the
// light falling on its ground.
#include "tools/reports/canopy_summary.h"

#include <gtest/gtest.h>

namespace lumvera {

namespace {

TEST(CanopySummaryTest, AddsUpTheAnsweredOrgansAndComparesWithTheIncomingLight) {
  ObjScene scene;
  // A single triangle reaching x from 0 to 2 and z from 0 to 1; with no domain given, the ground
  // is 2 x 1.
  scene.vertices = {{{0, 0, 0}}, {{2, 0, 0}}, {{2, 1, 1}}};
  scene.corners = {0, 1, 2};
  scene.faces = {{0, 3, 0, -1}};
  OrganTable table;
  // Organ c is unanswered, so it counts among 3 organs but adds nothing: area 1 + 1 = 2, light 0.5
  // + 0.25 = 0.75, 0.375 per unit area, 0.375 / 0.5 = 0.75 relative, and 0.75 of 0.5 x 2 x 1 = 1
  // incoming gives 75 %.
  for (const auto& [name, area, per_area, answered] :
       {std::tuple{"a", 1.0, 0.5, true}, {"b", 1.0, 0.25, true}, {"c", 5.0, 0.0, false}}) {
    OrganRow row;
    row.name = name;
    row.area = area;
    row.absorbed_per_area = per_area;
    row.answered = answered;
    table.rows.push_back(row);
  }
  LightModel sun;
  sun.description = "a light source 30\xC2\xB0 above the horizon";
  sun.unshaded_leaf = 0.5;
  EXPECT_EQ(SummaryLines(SummariseCanopy(table, scene), sun),
            (std::vector<std::string>{
                "3 organs (2 answered), area 2, over a ground of 2 x 1",
                "absorbed: 0.75 in all, 0.375 per unit area (0.75 relative)",
                "an unshaded horizontal black leaf absorbs 0.5 per unit area under a light source "
                "30\xC2\xB0 above the horizon",
                "the canopy absorbed 75 % of the light falling on its ground"}));

  LightModel from_objects;
  from_objects.description = "rays from the objects to the sky";
  // With no unshaded leaf, the third line names the light model, and no percentage line follows.
  from_objects.unshaded_leaf = 0;
  EXPECT_EQ(SummaryLines(SummariseCanopy(table, scene), from_objects)[2],
            "light model: rays from the objects to the sky");
}

}  // namespace

}  // namespace lumvera
