// The light model and its unshaded leaf, from the settings as Lumvera reads them.
#include "tools/reports/relative_light.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace lumvera {

namespace {

// Turns the settings into the light model that Lumvera will shoot and into its unshaded leaf.
// DescribeLightModel first sums the source spectrum's intensities, then picks the model in a fixed
// order: rays from objects, then a usable sky, then light sources when there are any, else
// vertical light. It takes the mean cosine from the sky table, from MeanSourceCosine, or as 1, and
// multiplies it by the spectrum. SourcesText puts the sources case into words.
std::string SourcesText(const FieldSettings& settings) {
  if (settings.light_source_count > 1)
    return std::to_string(settings.light_source_count) + " light sources";
  // A single source's elevation is the arcsine of its direction's |y|, capped at 1 so that
  // rounding cannot give NaN; a y of -sin 30° gives 30.
  const double elevation =
      std::asin(
          std::min(1.0, std::fabs(static_cast<double>(settings.light_sources[0].direction[1])))) *
      180 / std::numbers::pi;
  char text[96];
  std::snprintf(text, sizeof text, "a light source %.0f%s above the horizon", elevation,
                "\xC2\xB0");
  return text;
}

}  // namespace

double MeanSourceCosine(const FieldSettings& settings) {
  double sum = 0;
  // The count is also bounded by the array's size, and the sum is not divided by the weights:
  // weights 0.5 and 0.5 at y = -1 and -0.5 give 0.75.
  for (int j = 0; j < settings.light_source_count && j < MAX_LIGHT_SOURCES; ++j) {
    const LightSource& source = settings.light_sources[j];
    sum += source.weight * std::fabs(static_cast<double>(source.direction[1]));
  }
  return sum;
}

LightModel DescribeLightModel(const FieldSettings& settings, const SkyTable& sky, bool sky_usable,
                              const std::string& sky_name) {
  LightModel model;
  // The clamp makes at least one intensity count and keeps k inside source_spectrum.
  const int samples = std::clamp(settings.spectrum_samples, 1, MAX_SPECTRUM_SAMPLES);
  model.spectrum = 0;
  for (int k = 0; k < samples; ++k) model.spectrum += settings.source_spectrum[k].intensity;
  if (settings.rays_from_objects) {
    model.kind = LightKind::FROM_OBJECTS;
    model.description = "rays from the objects to the sky";
    model.mean_cosine = 0;
    // lumvera-run asks for no ray counts, so only version 1 makes the answers means.
    model.answers_per_area = settings.version == 1.0f;
  } else if (sky_usable) {
    model.kind = LightKind::SKY;
    model.description = "the sky of " + (sky_name.empty() ? std::string("the sky file") : sky_name);
    model.mean_cosine = MeanSkyCosine(sky);
  } else if (settings.light_source_count > 0) {
    model.kind = LightKind::SOURCES;
    model.description = SourcesText(settings);
    model.mean_cosine = MeanSourceCosine(settings);
  } else {
    model.kind = LightKind::VERTICAL;
    model.description = "vertical light from above";
    model.mean_cosine = 1;
  }
  // A source 30° high with a spectrum of 1.5 gives 0.5 x 1.5 = 0.75; rays from objects give 0.
  model.unshaded_leaf = model.mean_cosine * model.spectrum;
  return model;
}

}  // namespace lumvera
