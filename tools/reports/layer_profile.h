// The canopy by height: its height range cut into equal layers, each with the leaf area
// that lies in it and the light that area absorbs, with the light's error, and Beer's
// law for the same leaf area.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"

namespace lumvera {

constexpr int DEFAULT_PROFILE_LAYERS = 10;

// An organ's light in the profile's unit, spread evenly over its area.
struct OrganLight {
  bool answered = false;
  double per_area = 0;  // per unit of the OBJ's area
  double error = 0;     // standard error of the organ's whole light; NaN when unknown
};

struct ProfileLayer {
  double bottom = 0, top = 0;  // heights, in the OBJ's units
  double leaf_area = 0;        // one-sided, in the OBJ's units squared
  double absorbed = 0;
  double error = 0;  // NaN when an organ in the layer has no known error
  double beer = 0;   // NaN when Beer's law is not drawn
};

struct LayerProfile {
  std::vector<ProfileLayer> layers;  // from the bottom up
};

// The organs' height range in `count` equal layers; each triangle of a face (the fan
// from its first corner) gives each layer the area that lies in it, and each organ its
// light per area times that. An organ's share of its error goes with its share of its
// area; organs are independent, so a layer's error is the root of the sum of squares.
LayerProfile MakeLayerProfile(const ObjScene& scene, const std::vector<Organ>& organs,
                              const std::vector<OrganLight>& light, int count);

// Mean of |n . d| over the organs' faces, weighted by area, n the face's unit normal:
// G, the leaves' projection towards the direction d (a unit vector).
double MeanProjection(const ObjScene& scene, const std::vector<Organ>& organs, const double d[3]);

// A beam of Beer's law: its share of the light falling on the ground and its extinction
// coefficient per unit of leaf area index.
struct BeerBeam {
  double share = 1;
  double extinction = 0.5;
};

// Fills each layer's beer: incident x a x sum over beams of share (exp(-k L_above) -
// exp(-k L_below)), L the leaf area index (leaf area over ground_area) above the layer's
// top and bottom, counted from the top.
void AddBeerLaw(LayerProfile& profile, double ground_area, double incident, double absorptance,
                const std::vector<BeerBeam>& beams);

}  // namespace lumvera
