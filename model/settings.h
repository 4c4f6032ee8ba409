// The settings of the specification file and the records every part of the
// light model shares: materials, the source spectrum and the light sources.
#pragma once

#include <cstdint>

namespace lumvera {

constexpr int MAX_SPECTRUM_SAMPLES = 5;
constexpr int MAX_MATERIALS = 256;
constexpr int MAX_LIGHT_SOURCES = 50;
constexpr int MAX_THREADS = 1024;

// Reflectance models that choose the lobe of scattered directions.
constexpr std::int8_t REFLECTANCE_BLINN = 1;
constexpr std::int8_t REFLECTANCE_PHONG = 2;
constexpr std::int8_t REFLECTANCE_PARCINOPY = 3;

// One surface side: per spectrum sample, how light is reflected, transmitted
// and (the rest) absorbed, and how widely it spreads.
struct Material {
  float reflectance[MAX_SPECTRUM_SAMPLES];
  float spec_power[MAX_SPECTRUM_SAMPLES];
  float transmittance[MAX_SPECTRUM_SAMPLES];
  float trans_power[MAX_SPECTRUM_SAMPLES];
  float Nt[MAX_SPECTRUM_SAMPLES];
};

struct SourceSpectrumSample {
  float wavelength;
  float intensity;
};

// A directional source; vectors are plain arrays of x, y, z.
struct LightSource {
  float direction[3];  // the way the light travels
  float xvec[3];       // unit vector perpendicular to direction
  float yvec[3];       // direction x xvec
  float weight;        // share of the rays this source receives
};

struct FieldSettings {
  std::int8_t verbose;
  bool remove_objects;
  bool periodic_canopy;
  int maximum_depth;
  float ray_density;
  float roulette_threshold;
  float roulette_kill_probability;
  std::int8_t reflectance_model;
  int spectrum_samples;
  SourceSpectrumSample source_spectrum[MAX_SPECTRUM_SAMPLES];
  bool sky_loaded;
  bool rays_from_objects;
  float default_emission_exponent;
  bool one_ray_per_spectrum;
  int material_count;
  Material material_table[MAX_MATERIALS];
  int material_parameter;
  bool stratified_sampling;
  int number_of_runs;
  bool no_direct_light;
  float version;
  int light_source_count;
  LightSource light_sources[MAX_LIGHT_SOURCES];
  // Threads that trace the rays in blocks, 0 for every core; -1 (no
  // "threads" directive) traces them as one sequential stream.
  int threads = -1;
};

// The number of spectrum samples, kept within the per-sample arrays.
inline int SpectrumSampleCount(const FieldSettings& settings) {
  const int n = settings.spectrum_samples;
  return n < 0 ? 0 : (n > MAX_SPECTRUM_SAMPLES ? MAX_SPECTRUM_SAMPLES : n);
}

}  // namespace lumvera
