// The lines that close the table: the organs, the light they absorbed in all and per
// unit area, what an unshaded leaf would absorb, and the share of the light falling
// on the canopy's ground that the canopy took.
#pragma once

#include <string>
#include <vector>

#include "tools/reports/organ_table.h"
#include "tools/reports/relative_light.h"
#include "tools/scene_input/obj_reader.h"

namespace lumvera {

struct CanopySummary {
  std::size_t organs = 0;
  std::size_t answered = 0;
  double area = 0;      // of the answered organs
  double absorbed = 0;  // their light, summed over the spectrum samples
  // The canopy's ground: the rectangle in x and z that its faces cover.
  double ground_x = 0;
  double ground_z = 0;
};

// What is the canopy's ground, and what is no part of the canopy.
struct CanopyGround {
  // A periodic canopy repeats without end, so its ground is the domain's x by z; 0 for a
  // canopy that is not periodic, whose ground is the rectangle its faces cover.
  double domain_x = 0;
  double domain_z = 0;
  int ground_organ = -1;  // the organ --ground laid, left out; -1 for none
};

CanopySummary SummariseCanopy(const OrganTable& table, const ObjScene& scene,
                              const CanopyGround& ground = {});

// "320 organs, area 2.134, over a ground of 2.6 x 1.6": the first line of a summary.
std::string OrgansLine(const CanopySummary& summary);

std::vector<std::string> SummaryLines(const CanopySummary& summary, const LightModel& light);

}  // namespace lumvera
