// The profile by height of a run: the layers of its canopy with their leaf area and
// light in the unit the run reports, Beer's law for a periodic canopy, and the words
// that label them in the CSV file and the picture.
#pragma once

#include <string>
#include <vector>

#include "model/settings.h"
#include "tools/reports/layer_profile.h"
#include "tools/reports/organ_table.h"
#include "tools/reports/relative_light.h"

namespace lumvera {

struct ProfileReport {
  LayerProfile profile;
  double metres_per_unit = 1;
  double ground_area = 0;  // in the OBJ's units squared: the leaf area index's divisor
  std::string light_unit;  // what the absorbed column counts
  bool beer = false;
  std::string beer_label;  // "Beer's law, k = 0.5" for the legend
  std::string title;
};

// What the profile needs of a run.
struct ProfileRun {
  const ObjScene* scene = nullptr;
  const std::vector<Organ>* organs = nullptr;
  const OrganTable* table = nullptr;
  const LightModel* light = nullptr;
  const FieldSettings* settings = nullptr;
  double domain_ground = 0;  // the periodic domain's x by z; 0 when the canopy is not periodic
  double metres_per_unit = 1;
  int layers = DEFAULT_PROFILE_LAYERS;
  std::string title;
  // The organ the run laid as the ground (--ground), left out of the layers; -1 for none.
  int ground_organ = -1;
};

// Under a place's light (a table with physical columns) the layers' light in that unit;
// else, with an unshaded leaf, as a share of the light falling on the ground (the periodic
// domain, or the rectangle in x and z that the faces cover); else in the table's light.
ProfileReport MakeProfileReport(const ProfileRun& run);

// The beams of Beer's law under a light model: vertical light one beam of k = G(down);
// light sources one each, k = G(d) / |cos zenith| and its share w |cos| / sum of w |cos|;
// a sky one of k = 0.5 / its mean cosine. None for rays from objects or a place.
std::vector<BeerBeam> CanopyBeams(const LightModel& light, const FieldSettings& settings,
                                  const ObjScene& scene, const std::vector<Organ>& organs);

}  // namespace lumvera
