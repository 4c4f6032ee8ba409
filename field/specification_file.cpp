// Reading the specification file into the settings and the grid settings.
#include "field/specification_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "field/light_sources.h"
#include "field/material.h"
#include "field/query_list.h"
#include "field/tokenizer.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "geometry/primitive_file.h"
#include "light/random.h"
#include "light/sky.h"
#include "model/message.h"
#include "model/settings.h"

// In this order: the position of a name selects its action.
const char* const keywords[DIRECTIVE_COUNT + 1] = {
    "domain size",
    "position",
    "verbose",
    "grid size",
    "seed",
    "obstacles",
    "periodic canopy",
    "remove objects",
    "maximum depth",
    "ray density",
    "leaf material (top)",
    "leaf material (bottom)",
    "Russian roulette",
    "reflectance model",
    "spectrum samples",
    "source spectrum",
    "sky file",
    "rays from objects",
    "one ray per spectrum",
    "material",
    "material parameter",
    "stratified sampling",
    "number of runs",
    "no direct light",
    "version",
    "light source",
    "threads",
    nullptr,
};

namespace {

enum Directive {
  DOMAIN_SIZE,
  POSITION,
  VERBOSE,
  GRID_SIZE,
  SEED,
  OBSTACLES,
  PERIODIC_CANOPY,
  REMOVE_OBJECTS,
  MAXIMUM_DEPTH,
  RAY_DENSITY,
  LEAF_MATERIAL_TOP,
  LEAF_MATERIAL_BOTTOM,
  RUSSIAN_ROULETTE,
  REFLECTANCE_MODEL,
  SPECTRUM_SAMPLES,
  SOURCE_SPECTRUM,
  SKY_FILE,
  RAYS_FROM_OBJECTS,
  ONE_RAY_PER_SPECTRUM,
  MATERIAL,
  MATERIAL_PARAMETER,
  STRATIFIED_SAMPLING,
  NUMBER_OF_RUNS,
  NO_DIRECT_LIGHT,
  VERSION,
  LIGHT_SOURCE,
  THREADS,
};

bool IsWord(const char* token, const char* a, const char* b = nullptr) {
  return std::strcmp(token, a) == 0 || (b != nullptr && std::strcmp(token, b) == 0);
}

// Reads up to three floats into v; stops at the first missing token.
// Returns how many were read.
int ReadFloats(char** cursor, const char* separators, float* v, int n) {
  for (int i = 0; i < n; ++i) {
    const char* token = SplitToken(cursor, separators);
    if (token == nullptr) return i;
    v[i] = TokenToFloat(token);
  }
  return n;
}

void ReadGridSize(char** cursor) {
  std::int32_t* size = grid.grid_size;
  int read = 0;
  for (; read < 3; ++read) {
    const char* token = SplitToken(cursor, SEPARATORS_X);
    if (token == nullptr) break;
    size[read] = TokenToInt(token);
  }
  // A zero product of three numbers is what the file format itself rejects;
  // a zero or negative count given any other way, or more cells than a cell
  // index can count, would leave the grid unusable just the same.
  const double cells = static_cast<double>(size[0]) * size[1] * size[2];
  if (size[0] < 1 || size[1] < 1 || size[2] < 1 || cells > INT32_MAX) {
    LumveraMessage("wrong size of the grid! Size 1x1x1 used.\n");
    size[0] = size[1] = size[2] = 1;
  }
}

void ReadSpectrumSamples(char** cursor) {
  const char* token = SplitToken(cursor, SEPARATORS_A);
  if (token == nullptr) return;
  const int samples = TokenToInt(token);
  // Every per-sample table holds MAX_SPECTRUM_SAMPLES entries.
  if (samples < 1 || samples > MAX_SPECTRUM_SAMPLES) {
    const int used = samples < 1 ? 1 : MAX_SPECTRUM_SAMPLES;
    LumveraMessage("spectrum samples must be from 1 to %d! %d used.\n", MAX_SPECTRUM_SAMPLES, used);
    field_settings.spectrum_samples = used;
    return;
  }
  field_settings.spectrum_samples = samples;
}

void ReadSourceSpectrum(char** cursor) {
  for (int i = 0; i < field_settings.spectrum_samples; ++i) {
    const char* token = SplitToken(cursor, SEPARATORS_A);
    if (token == nullptr) return;
    field_settings.source_spectrum[i].wavelength = TokenToFloat(token);
    token = SplitToken(cursor, SEPARATORS_A);
    if (token == nullptr) return;
    field_settings.source_spectrum[i].intensity = TokenToFloat(token);
  }
}

void ReadLightSource(char** cursor) {
  if (field_settings.light_source_count >= MAX_LIGHT_SOURCES) {
    LumveraMessage("too many light sources. Ignored.\n");
    return;
  }
  LightSource& source = field_settings.light_sources[field_settings.light_source_count];
  source.direction[0] = source.direction[1] = source.direction[2] = 0.0f;
  source.weight = 1.0f;
  if (ReadFloats(cursor, SEPARATORS_A, source.direction, 3) < 3) return;
  const char* token = SplitToken(cursor, SEPARATORS_X);
  if (token == nullptr) return;
  source.weight = TokenToFloat(token);
  ++field_settings.light_source_count;
}

// The number of threads that trace the rays, in blocks; 0 is every core.
// Anything but a whole number from 0 to MAX_THREADS leaves the default, one
// sequential stream.
void ReadThreads(const char* token) {
  char* end = nullptr;
  const long value = std::strtol(token, &end, 10);
  if (end == token || *end != '\0' || value < 0 || value > MAX_THREADS) {
    LumveraMessage("threads must be a whole number from 0 (every core) to %d, not %s! "
                   "The rays are traced in one sequential stream.\n",
                   MAX_THREADS, token);
    field_settings.threads = -1;
    return;
  }
  field_settings.threads = static_cast<int>(value);
}

void ReadMaterialDirective(std::FILE* file, char** cursor) {
  if (field_settings.material_count >= MAX_MATERIALS) {
    LumveraMessage("cannot add new material.\n");
    return;
  }
  const int index = field_settings.material_count++;
  ReadMaterial(file, index, cursor);
}

void ApplyDirective(int directive, std::FILE* file, char** cursor, bool open_named_files) {
  FieldSettings& s = field_settings;
  const char* token = nullptr;
  // Directives that take one word or number read it here; a missing one ends
  // the directive without a change.
  switch (directive) {
    case DOMAIN_SIZE:
      ReadFloats(cursor, SEPARATORS_X, grid.domain_size, 3);
      return;
    case POSITION:
      ReadFloats(cursor, SEPARATORS_X, grid.position, 3);
      return;
    case GRID_SIZE:
      ReadGridSize(cursor);
      return;
    case LEAF_MATERIAL_TOP:
      ReadMaterial(file, 0, cursor);
      return;
    case LEAF_MATERIAL_BOTTOM:
      ReadMaterial(file, 1, cursor);
      return;
    case RUSSIAN_ROULETTE:
      if ((token = SplitToken(cursor, SEPARATORS_A)) == nullptr) return;
      s.roulette_threshold = TokenToFloat(token);
      if ((token = SplitToken(cursor, SEPARATORS_A)) == nullptr) return;
      s.roulette_kill_probability = TokenToFloat(token);
      return;
    case SPECTRUM_SAMPLES:
      ReadSpectrumSamples(cursor);
      return;
    case SOURCE_SPECTRUM:
      ReadSourceSpectrum(cursor);
      return;
    case RAYS_FROM_OBJECTS:
      if ((token = SplitToken(cursor, SEPARATORS_A)) == nullptr) return;
      if (IsWord(token, "yes")) s.rays_from_objects = true;
      if ((token = SplitToken(cursor, SEPARATORS_A)) == nullptr) return;
      s.default_emission_exponent = TokenToFloat(token);
      return;
    case MATERIAL:
      ReadMaterialDirective(file, cursor);
      return;
    case LIGHT_SOURCE:
      ReadLightSource(cursor);
      return;
    default:
      break;
  }
  if ((token = SplitToken(cursor, SEPARATORS_A)) == nullptr) return;
  switch (directive) {
    case VERBOSE:
      s.verbose = static_cast<std::int8_t>(TokenToInt(token));
      break;
    case SEED:
      SeedRandom(static_cast<std::int32_t>(TokenToLong(token)));
      break;
    case OBSTACLES:
      if (open_named_files) ReadPrimitiveFile(token, 1);
      break;
    case PERIODIC_CANOPY:
      if (IsWord(token, "on", "yes")) s.periodic_canopy = true;
      break;
    case REMOVE_OBJECTS:
      if (IsWord(token, "off", "no")) s.remove_objects = false;
      break;
    case MAXIMUM_DEPTH:
      s.maximum_depth = TokenToInt(token);
      break;
    case RAY_DENSITY:
      s.ray_density = TokenToFloat(token);
      break;
    case REFLECTANCE_MODEL:
      if (IsWord(token, "blinn")) s.reflectance_model = REFLECTANCE_BLINN;
      if (IsWord(token, "phong")) s.reflectance_model = REFLECTANCE_PHONG;
      if (IsWord(token, "parcinopy")) s.reflectance_model = REFLECTANCE_PARCINOPY;
      break;
    case SKY_FILE:
      if (open_named_files && ReadSkyFile(token)) s.sky_loaded = true;
      break;
    case ONE_RAY_PER_SPECTRUM:
      if (IsWord(token, "yes")) s.one_ray_per_spectrum = true;
      break;
    case MATERIAL_PARAMETER:
      s.material_parameter = TokenToInt(token) - 1;
      break;
    case STRATIFIED_SAMPLING:
      if (IsWord(token, "yes", "on")) s.stratified_sampling = true;
      break;
    case NUMBER_OF_RUNS:
      s.number_of_runs = TokenToInt(token);
      if (s.number_of_runs < 1) s.number_of_runs = 1;
      break;
    case NO_DIRECT_LIGHT:
      if (IsWord(token, "yes", "on")) s.no_direct_light = true;
      break;
    case VERSION:
      s.version = TokenToFloat(token);
      break;
    case THREADS:
      ReadThreads(token);
      break;
    default:
      break;
  }
}

int FindDirective(const char* name) {
  for (int i = 0; keywords[i] != nullptr; ++i) {
    if (std::strcmp(name, keywords[i]) == 0) return i;
  }
  return -1;
}

}  // namespace

void ReadSpecificationStream(std::FILE* file, bool open_named_files) {
  char input_line[SPECIFICATION_LINE_SIZE];
  while (!std::feof(file)) {
    if (std::fgets(input_line, sizeof input_line, file) == nullptr) break;
    // A line of nothing but tabs and colons up to its end names no directive
    // and is passed over in silence (an empty line is still reported).
    const std::size_t lead = std::strspn(input_line, NAME_SEPARATORS);
    if (lead > 0 && std::strspn(input_line + lead, "\r\n") == std::strlen(input_line + lead)) {
      continue;
    }
    char* cursor = input_line;
    const char* name = SplitToken(&cursor, NAME_SEPARATORS);
    if (name == nullptr) continue;
    const int directive = FindDirective(name);
    if (directive < 0) {
      LumveraMessage("unknown directive %s in the specification file.\n", name);
      continue;
    }
    ApplyDirective(directive, file, &cursor, open_named_files);
  }
}

namespace {

void PrintSettingsReport() {
  LumveraMessage("domain size:     %gx%gx%g\n", grid.domain_size[0], grid.domain_size[1],
                 grid.domain_size[2]);
  LumveraMessage("position:       (%g,%g,%g)\n", grid.position[0], grid.position[1],
                 grid.position[2]);
  LumveraMessage("number of nodes: %dx%dx%d\n", grid.grid_size[0], grid.grid_size[1],
                 grid.grid_size[2]);
  std::fprintf(stderr, "material_parameter = %d\n", field_settings.material_parameter);
  std::fprintf(stderr, "\n%s - specification file processed.\n\n", PROGRAM_NAME);
}

}  // namespace

void SetDefaultSettings() {
  FieldSettings& s = field_settings;
  s = FieldSettings{};
  s.verbose = 0;
  s.remove_objects = true;
  s.periodic_canopy = false;
  s.maximum_depth = 3;
  s.ray_density = 500.0f;
  s.roulette_threshold = 0.0f;
  s.roulette_kill_probability = 0.7f;
  s.reflectance_model = REFLECTANCE_PARCINOPY;
  s.spectrum_samples = 1;
  for (SourceSpectrumSample& sample : s.source_spectrum) {
    sample.wavelength = 660.0f;
    sample.intensity = 1.0f;
  }
  s.sky_loaded = false;
  s.rays_from_objects = false;
  s.default_emission_exponent = 0.0f;
  s.one_ray_per_spectrum = false;
  s.material_count = 2;
  s.material_parameter = -1;
  s.stratified_sampling = false;
  s.number_of_runs = 1;
  s.no_direct_light = false;
  s.version = 1.0f;
  s.light_source_count = 0;
  SetLeafMaterialDefaults();
  for (int axis = 0; axis < 3; ++axis) {
    grid.grid_size[axis] = 1;
    grid.domain_size[axis] = 2.0f;
    grid.position[axis] = -1.0f;
  }
}

void ReadSpecificationFile(int argc, char** argv) {
  // The cell array is freed by the grid size it was made with, so an earlier
  // scene goes before the grid settings change.
  FreeGridAndQueries();
  SetDefaultSettings();
  if (argc < 2) {
    std::printf("%s - not enough arguments!\nUSAGE: %s -e environment_file specification_file\n",
                PROGRAM_NAME, PROGRAM_NAME);
    std::fflush(stdout);
    std::exit(0);
  }
  std::FILE* file = std::fopen(argv[1], "r");
  if (file == nullptr) {
    LumveraMessage("cannot open specification file %s.\n", argv[1]);
  } else {
    ReadSpecificationStream(file, true);
    std::fclose(file);
  }
  PrepareGrid(grid);
  AllocateGridAndQueries();
  ResetFieldPrimitives();
  PrepareLightSources();
  FillGrid(grid);
  if (field_settings.verbose != 0) PrintSettingsReport();
}
