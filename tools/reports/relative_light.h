// The light model of a specification file in words, and the light that an unshaded
// horizontal black leaf absorbs per unit area under it: the unit of the "relative"
// column, so that 1 means as much as the top of the canopy would get.
#pragma once

#include <string>

#include "light/sky.h"
#include "light/sky_mean_cosine.h"
#include "model/settings.h"

namespace lumvera {

// SITE: the sun and the sky of a place over one or more moments, its light counted in
// units of the global light.
enum class LightKind { VERTICAL, SOURCES, SKY, FROM_OBJECTS, SITE };

struct LightModel {
  LightKind kind = LightKind::VERTICAL;
  std::string description;  // "vertical light from above", "the sky of sky.txt", ...
  // Mean cosine between the rays and the vertical, as Lumvera draws the rays.
  double mean_cosine = 1;
  // The source spectrum's intensities over the samples the answers carry.
  double spectrum = 1;
  // Light per unit area of an unshaded horizontal black leaf: mean_cosine x spectrum;
  // 0 when the model has none (rays from objects).
  double unshaded_leaf = 1;
  // Rays from objects under "version" 1: each organ's answer is already a mean over
  // its surface (the sky it sees), not a total to divide by its area.
  bool answers_per_area = false;
};

// The sources' |cos zenith| weighted by their shares (the settings' prepared sources).
double MeanSourceCosine(const FieldSettings& settings);

// The model Lumvera will shoot: the sky when a sky file was read that rays can be drawn
// from (sky_usable), else the light sources, else vertical rays. sky_name names the
// sky file.
LightModel DescribeLightModel(const FieldSettings& settings, const SkyTable& sky, bool sky_usable,
                              const std::string& sky_name);

}  // namespace lumvera
