// The table of directives, and what is derived from it alone: the defaults,
// the lookup of a name and the texts of ranges and defaults.
#include "specification/directive_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "geometry/grid.h"
#include "light/light_scene.h"
#include "model/settings.h"
#include "specification/directive_reading.h"
#include "text/edit_distance.h"

namespace lumvera {

namespace {

// A named copy of ANY_VALUE, so that rows of the table can list it as the range of a field whose
// values the check leaves unlimited.
constexpr ValueRange ANY = ANY_VALUE;

// Expands to the first three members of a SettingField in order: the member's name as text, the
// record it lives in and its offset within FieldSettings. SettingAddress later adds that offset to
// the address of scene.settings.
#define IN_SETTINGS(member) #member, SettingRecord::SETTINGS, offsetof(FieldSettings, member)
// Like IN_SETTINGS, but the offset is within Grid, and SettingAddress resolves it against
// scene.grid.
#define IN_GRID(member) #member, SettingRecord::GRID, offsetof(Grid, member)
// A whole field for leaf material entry 0 or 1: its name as text ("material_table[1]"), its offset
// (for entry 1, the offset of material_table plus one sizeof(Material)), the MATERIAL type, five
// defaults and ANY. The defaults are reflectance, specular power, transmittance, transmission
// power and Nt, the order in which SetDefaultSettings stores d[0] to d[4].
#define LEAF_MATERIAL(entry)                                                                       \
  "material_table[" #entry "]", SettingRecord::SETTINGS,                                           \
      offsetof(FieldSettings, material_table) + (entry) * sizeof(Material), SettingType::MATERIAL, \
      {0.35f, 0.0f, 0.55f, 0.0f, 1.4f}, ANY

// Units text shared by the rows of domain size and position.
constexpr const char* LENGTH = "length units of the scene";
// Argument text shared by both leaf material rows and the material row.
constexpr const char* MATERIAL_ARGUMENTS =
    "five numbers: reflectance, specular power, transmittance, transmission power, Nt (see "
    "Materials); with several spectrum samples, one further line per sample";

}  // namespace

// One row per directive. A row's index is what DirectiveReading.index and
// SpecificationCheck.directive_lines refer to. FindDirective matches its keyword exactly, and its
// read function is given the rest of the line. SetDefaultSettings applies its fields' defaults.
// Unused slots of settings have a null name, which every loop over them skips. words and
// default_words feed IsListedWord and FieldDefaultText. A default_note replaces the default text
// that would otherwise be derived from the fields.
const Directive DIRECTIVES[DIRECTIVE_COUNT] = {
    {.keyword = "domain size",
     .read = ReadNumberArguments,
     .separators = Separators::X,
     .settings = {{IN_GRID(domain_size), SettingType::FLOAT3, {2.0f}, Above(0)}},
     .arguments = "three numbers: the extent along x, y and z (y is up), as 3x1x2.6 or 3 1 2.6",
     .units = LENGTH,
     .effect = "The box that holds the scene and the voxel grid. Everything that should receive "
               "or block light must lie inside it: rays walk only inside the box, so a part of an "
               "object outside it gets and blocks no light."},
    {.keyword = "position",
     .read = ReadNumberArguments,
     .separators = Separators::X,
     .settings = {{IN_GRID(position), SettingType::FLOAT3, {-1.0f}, ANY}},
     .arguments = "three numbers: x, y and z of the domain's lowest corner",
     .units = LENGTH,
     .effect = "Where the domain lies: it spans from position to position + domain size along "
               "each axis."},
    {.keyword = "verbose",
     .read = ReadNumberArguments,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(verbose), SettingType::INT8, {0.0f}, Between(0, 2)}},
     .arguments = "a whole number: 0, 1 or 2",
     .units = "",
     .effect = "0 is silent. Any other value prints progress messages on the standard error "
               "stream; 2 also prints the path of every ray, which is very long."},
    {.keyword = "grid size",
     .read = ReadGridSize,
     .separators = Separators::X,
     .settings = {{IN_GRID(grid_size), SettingType::INT3, {1.0f}, AtLeast(1)}},
     .arguments = "three whole numbers: cells along x, y and z, as 30x10x26",
     .units = "cells",
     .effect = "How many voxel cells divide the domain. Rays start only inside the cells, and a "
               "message about an object sticking out names a cell. The rays are traced in a "
               "structure of their own, built from the objects, so the grid changes neither the "
               "answers nor the speed. Numbers whose product is 0, or that are below 1, are "
               "replaced by 1x1x1 with a message."},
    {.keyword = "seed",
     .read = ReadSeed,
     .separators = Separators::A,
     .settings = {},
     .arguments = "a whole number",
     .units = "",
     .default_note = "the generator's built-in start",
     .effect = "Starts the random generator at this value. Runs with the same seed and the same "
               "input give the same answers; without the directive every run starts the same "
               "way too."},
    {.keyword = "obstacles",
     .read = ReadObstacles,
     .separators = Separators::A,
     .settings = {},
     .names_file = true,
     .arguments = "a file name (without blanks)",
     .units = "",
     .default_note = "none",
     .effect = "Reads fixed obstacles, such as the ground or walls, from a primitive file (polygon "
               "and triangle statements, read after the C preprocessor). They block, reflect and "
               "transmit light like leaves but get no answer. A relative name is taken from the "
               "directory Lumvera runs in (lumvera-run: the directory it is started in). A later "
               "obstacles directive replaces the obstacles of an earlier one."},
    {.keyword = "periodic canopy",
     .read = ReadSwitch,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(periodic_canopy), SettingType::BOOL, {0.0f}, ANY}},
     .words = "on yes",
     .default_words = "off no",
     .arguments = "a word: on or yes",
     .units = "",
     .effect = "A ray that leaves the domain through a side comes back in through the opposite "
               "side, so a small plot stands for an endless canopy. Other words leave it off. "
               "Leaves may then cross the x and z sides: the library and lumvera-run lighting "
               "in-process cut them there and wrap the pieces into the domain; the field "
               "program does not."},
    {.keyword = "remove objects",
     .read = ReadSwitch,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(remove_objects), SettingType::BOOL, {1.0f}, ANY}},
     .words = "off no",
     .default_words = "on yes",
     .arguments = "a word: off or no",
     .units = "",
     .effect = "On, the scene is built anew at every step from what the master sends; off or no "
               "keeps the objects of earlier steps as well. Other words leave it on."},
    {.keyword = "maximum depth",
     .read = ReadNumberArguments,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(maximum_depth), SettingType::INT, {3.0f}, ANY}},
     .arguments = "a whole number",
     .units = "hits",
     .effect = "The hit at which a ray ends: at every hit a surface absorbs its share, and the "
               "ray goes on reflected or transmitted until this hit. 1 counts only the first "
               "surface a ray meets; a negative value sets no limit."},
    {.keyword = "ray density",
     .read = ReadNumberArguments,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(ray_density), SettingType::FLOAT, {500.0f}, Above(0)}},
     .arguments = "a number",
     .units = "rays per square length unit, across the beam",
     .effect = "How many rays are shot per unit area. Every answer is divided by it, so an "
               "answer is the light absorbed with a source of 1 per unit area across its beam; "
               "more rays only make the answers less noisy (the noise falls with the square "
               "root of the density)."},
    {.keyword = "leaf material (top)",
     .read = ReadLeafMaterialTop,
     .separators = Separators::A,
     .settings = {{LEAF_MATERIAL(0)}},
     .arguments = MATERIAL_ARGUMENTS,
     .units = "",
     .effect = "Material number 1: the side that a leaf's normal faces, and both sides of a leaf "
               "that names no material."},
    {.keyword = "leaf material (bottom)",
     .read = ReadLeafMaterialBottom,
     .separators = Separators::A,
     .settings = {{LEAF_MATERIAL(1)}},
     .arguments = MATERIAL_ARGUMENTS,
     .units = "",
     .effect = "Material number 2, meant for the other side of leaves."},
    {.keyword = "Russian roulette",
     .read = ReadNumberArguments,
     .separators = Separators::A,
     .settings =
         {{IN_SETTINGS(roulette_threshold), SettingType::FLOAT, {0.0f}, ANY},
          {IN_SETTINGS(roulette_kill_probability), SettingType::FLOAT, {0.7f}, Between(0, 1)}},
     .arguments = "two numbers: a threshold and a kill probability",
     .units = "",
     .effect = "A ray whose weights add up to at most spectrum samples x threshold is ended with "
               "the kill probability; the rays that go on carry their weight divided by 1 - kill "
               "probability, so the mean stays the same with fewer weak rays. A threshold of 0 or "
               "less turns it off."},
    {.keyword = "reflectance model",
     .read = ReadChoice,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(reflectance_model), SettingType::INT8, {3.0f}, ANY}},
     .words = "blinn phong parcinopy",
     .arguments = "a word: blinn, phong or parcinopy",
     .units = "",
     .effect = "The lobe from which the directions of reflected and transmitted rays are drawn, "
               "narrowed by the material's powers. Other words leave it."},
    {.keyword = "spectrum samples",
     .read = ReadSpectrumSamples,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(spectrum_samples), SettingType::INT, {1.0f}, Between(1, 5)}},
     .arguments = "a whole number from 1 to 5",
     .units = "bands",
     .effect = "How many spectral bands every ray carries; each answer then has one value per "
               "band. It must come before source spectrum and the material directives, which "
               "read one value or line per band as they are met. Outside 1 to 5 the nearer "
               "limit is used, with a message."},
    {.keyword = "source spectrum",
     .read = ReadSourceSpectrum,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(source_spectrum), SettingType::SPECTRUM, {660.0f, 1.0f}, ANY}},
     .arguments = "a wavelength and an intensity for each spectrum sample, as 660 1 730 0.5",
     .units = "wavelength in nm (stored only), intensity relative",
     .effect = "The weight that each band gives every new ray. The wavelength is kept but used "
               "by no computation."},
    {.keyword = "sky file",
     .read = ReadSkyFileName,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(sky_loaded), SettingType::BOOL, {0.0f}, ANY}},
     .names_file = true,
     .arguments = "a file name (without blanks)",
     .units = "",
     .default_note = "none",
     .effect = "Reads a sky table (examples/sky.txt is one): rays then come from directions "
               "drawn in proportion to the sky's cumulative weights, instead of from light "
               "sources or straight above. A file that cannot be read leaves the light as it "
               "was, with a message."},
    {.keyword = "rays from objects",
     .read = ReadRaysFromObjects,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(rays_from_objects), SettingType::BOOL, {0.0f}, ANY},
                  {IN_SETTINGS(default_emission_exponent), SettingType::FLOAT, {0.0f}, AtLeast(0)}},
     .words = "yes",
     .default_words = "no off",
     .arguments = "a word and a number: yes, then an emission exponent",
     .units = "",
     .effect = "yes turns the mode on in which every queried object sends rays towards the sky "
               "instead of receiving them, and answers with the sky it sees. The number is the "
               "emission exponent of objects whose module gives none; it is read whatever the "
               "word."},
    {.keyword = "one ray per spectrum",
     .read = ReadSwitch,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(one_ray_per_spectrum), SettingType::BOOL, {0.0f}, ANY}},
     .words = "yes",
     .default_words = "no off",
     .arguments = "a word: yes",
     .units = "",
     .effect = "Each ray carries one spectrum sample instead of all of them. Other words, on "
               "included, leave it off."},
    {.keyword = "material",
     .read = ReadNewMaterial,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(material_count), SettingType::INT, {2.0f}, ANY}},
     .arguments = MATERIAL_ARGUMENTS,
     .units = "",
     .default_note = "none besides the two leaf materials",
     .effect = "Adds a material: the first material directive makes material number 3, the next "
               "4, and so on, up to 256 materials in all."},
    {.keyword = "material parameter",
     .read = ReadMaterialParameter,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(material_parameter), SettingType::INT, {-1.0f}, Between(0, 20)}},
     .arguments = "a whole number from 1 to 20, or 0 for none",
     .units = "",
     .default_note = "none: every leaf gets the leaf materials",
     .effect = "Which parameter of the module that follows a communication module holds the "
               "material number of the top side of its polygons, counted from 1; the next "
               "parameter holds the bottom side's. lumvera-run puts an OBJ's usemtl numbers "
               "there."},
    {.keyword = "stratified sampling",
     .read = ReadSwitch,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(stratified_sampling), SettingType::BOOL, {0.0f}, ANY}},
     .words = "yes on",
     .default_words = "no off",
     .arguments = "a word: yes or on",
     .units = "",
     .effect = "Ray origins are spread over a jittered regular pattern instead of drawn at "
               "random, which makes the answers less noisy for the same number of rays."},
    {.keyword = "number of runs",
     .read = ReadNumberOfRuns,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(number_of_runs), SettingType::INT, {1.0f}, AtLeast(1)}},
     .arguments = "a whole number, at least 1",
     .units = "",
     .effect = "Repeats the light simulation this many times per step; with more than one run "
               "the answers carry a mean and a standard deviation per band. Values below 1 "
               "count as 1."},
    {.keyword = "no direct light",
     .read = ReadSwitch,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(no_direct_light), SettingType::BOOL, {0.0f}, ANY}},
     .words = "yes on",
     .default_words = "no off",
     .arguments = "a word: yes or on",
     .units = "",
     .effect = "Light absorbed where a ray first hits is not counted: only scattered light is."},
    {.keyword = "version",
     .read = ReadNumberArguments,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(version), SettingType::FLOAT, {1.0f}, ANY}},
     .arguments = "a number",
     .units = "",
     .effect = "Only for rays from objects. At 1 an object sends area x ray density x pi rays; "
               "at any other value the counts come from its module's parameters when they ask "
               "for at least one ray, else area x ray density."},
    {.keyword = "light source",
     .read = ReadLightSource,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(light_source_count), SettingType::INT, {0.0f}, ANY}},
     .arguments = "four numbers: the direction towards the light x, y, z, and its intensity",
     .units = "intensity relative to the other sources",
     .default_note = "none: vertical light from above",
     .effect = "Adds a directional light with parallel rays, like the sun. The direction points "
               "from the scene to the light (0 1 0 is straight above) and need not be of unit "
               "length; each source gets its intensity's share of the rays. Up to 50 sources; a "
               "line without its intensity adds none. lumvera-run and the library refuse a "
               "direction at or below the horizon and an intensity that is not above 0. A sky file "
               "takes precedence over light "
               "sources."},
    {.keyword = "threads",
     .read = ReadThreads,
     .separators = Separators::A,
     .settings = {{IN_SETTINGS(threads), SettingType::INT, {-1.0f}, Between(0, MAX_THREADS)}},
     .arguments = "a whole number from 0 to 1024",
     .units = "threads",
     .default_note = "absent: one sequential stream",
     .effect = "How many threads share the light simulation; 0 uses every core. With the "
               "directive the rays go in fixed blocks, each drawing its own random numbers from "
               "the seed, the step, the run and the block (stratified vertical rays each from "
               "the seed, the step, the run, the block and the ray, so that neighbours can be "
               "traced together), so the answers for a seed are the "
               "same bit for bit whatever the number of threads (but differ from those without "
               "the directive). Without it the light runs as one sequential stream, as it always "
               "has. Any other value gets a message, and the default is used."},
};

#undef IN_SETTINGS
#undef IN_GRID
#undef LEAF_MATERIAL

// Linear, case-sensitive and exact: "Ray density" or a trailing blank finds nothing. The index
// returned is a row of DIRECTIVES; -1 means no keyword matched.
int FindDirective(const char* name) {
  for (int i = 0; i < DIRECTIVE_COUNT; ++i) {
    if (std::strcmp(name, DIRECTIVES[i].keyword) == 0) return i;
  }
  return -1;
}

namespace {

// Lowers byte by byte. The cast to unsigned char keeps bytes above 127 from reaching std::tolower
// as negative values.
std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

// Suggests a keyword for a name FindDirective did not find, ignoring case. The lowest distance
// over all rows wins and is kept only if within the limit after the loop. For "ray densty" (10
// characters) the limit is max(2, 10/3) = 3, so "ray density" at distance 1 is returned. A name of
// 3 characters still gets a limit of 2. Nothing close enough gives nullptr.
const char* NearestDirective(const std::string& name) {
  const std::string wanted = Lower(name);
  const char* nearest = nullptr;
  std::size_t best = 0;
  for (const Directive& directive : DIRECTIVES) {
    const std::string keyword = Lower(directive.keyword);
    // A name that runs on into its arguments ("ray density 500") lacks its colon.
    const bool runs_on = wanted.size() > keyword.size() &&
                         wanted.compare(0, keyword.size(), keyword) == 0 &&
                         wanted[keyword.size()] == ' ';
    // A name that starts with a keyword and goes on after a blank counts as distance 0, so "ray
    // density 500" suggests "ray density" however long its tail is.
    const std::size_t distance = runs_on ? 0 : EditDistance(wanted, keyword);
    // Only a strictly smaller distance replaces the choice, so on a tie the earlier row of the
    // table is suggested. The first row always sets nearest, so best is never compared while still
    // unset.
    if (nearest == nullptr || distance < best) {
      nearest = directive.keyword;
      best = distance;
    }
  }
  // Two slips, or one in three letters of a longer name, may still be meant.
  return best <= std::max<std::size_t>(2, wanted.size() / 3) ? nearest : nullptr;
}

// Turns a field's record and offset into the address of the member in this scene. Callers cast it
// by the field's type. For IN_GRID(position) it is the address of scene.grid plus offsetof(Grid,
// position), which is scene.grid.position.
void* SettingAddress(const SettingField& field, LightScene& scene) {
  char* base = field.record == SettingRecord::GRID ? reinterpret_cast<char*>(&scene.grid)
                                                   : reinterpret_cast<char*>(&scene.settings);
  return base + field.offset;
}

// First value-initializes the whole FieldSettings, so members without a table row get their
// in-class or zero values. Then it writes every named field of every row from its defaults.
// scene.grid is not reset as a whole: only its members that rows name are written.
void SetDefaultSettings(LightScene& scene) {
  scene.settings = FieldSettings{};
  for (const Directive& directive : DIRECTIVES) {
    for (const SettingField& field : directive.settings) {
      // Rows such as seed and obstacles have no fields, and shorter rows leave trailing slots
      // unnamed.
      if (field.name == nullptr) continue;
      void* at = SettingAddress(field, scene);
      // Scalar and three-part types use only d[0]. SPECTRUM also uses d[1], and MATERIAL uses d[0]
      // to d[4].
      const float* d = field.defaults;
      switch (field.type) {
        case SettingType::BOOL:
          *static_cast<bool*>(at) = d[0] != 0.0f;
          break;
        // The float default is converted to the small integer type; reflectance model's 3.0
        // becomes code 3.
        case SettingType::INT8:
          *static_cast<std::int8_t*>(at) = static_cast<std::int8_t>(d[0]);
          break;
        // Converts toward zero; the defaults here are whole numbers, including -1 for material
        // parameter and threads.
        case SettingType::INT:
          *static_cast<int*>(at) = static_cast<int>(d[0]);
          break;
        case SettingType::FLOAT:
          *static_cast<float*>(at) = d[0];
          break;
        // All three parts get the one default, so grid size starts as 1x1x1. The member is written
        // as three 32-bit integers.
        case SettingType::INT3:
          for (int i = 0; i < 3; ++i)
            static_cast<std::int32_t*>(at)[i] = static_cast<std::int32_t>(d[0]);
          break;
        // Likewise domain size starts as 2 2 2 and position as -1 -1 -1.
        case SettingType::FLOAT3:
          for (int i = 0; i < 3; ++i) static_cast<float*>(at)[i] = d[0];
          break;
        // Every one of the MAX_SPECTRUM_SAMPLES entries gets the same wavelength and intensity
        // (660, 1), whatever spectrum samples is set to later.
        case SettingType::SPECTRUM:
          for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s)
            static_cast<SourceSpectrumSample*>(at)[s] = {d[0], d[1]};
          break;
        // Each per-sample array of the material gets the same five values, so a material that is
        // never read has identical bands.
        case SettingType::MATERIAL: {
          Material& material = *static_cast<Material*>(at);
          for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
            material.reflectance[s] = d[0];
            material.spec_power[s] = d[1];
            material.transmittance[s] = d[2];
            material.trans_power[s] = d[3];
            material.Nt[s] = d[4];
          }
          break;
        }
      }
    }
  }
}

namespace {

// Bounds are written in full; defaults, held as floats, with the six digits
// that give them back.
std::string Number(double value) {
  // With ten significant digits the longest text, sign and exponent included, fits well within 32
  // bytes.
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// %g gives six significant digits, enough to give a float default such as 0.7 back as "0.7" rather
// than its exact binary value.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

// An open bound excludes the bound itself, and a closed one includes it. A missing bound is not
// tested, so a range with neither bound accepts every value. For example, with an open low bound
// of 0, the value 0 fails and 0.001 passes.
bool InRange(const ValueRange& range, double value) {
  if (range.has_low && (range.low_open ? value <= range.low : value < range.low)) return false;
  if (range.has_high && (range.high_open ? value >= range.high : value > range.high)) return false;
  return true;
}

// Two bounds read "from 0 to 2" and one bound says whether it is open ("more than 0", "at least
// 1"). With no bound the text is empty.
std::string RangeText(const ValueRange& range) {
  if (range.has_low && range.has_high)
    return "from " + Number(range.low) + " to " + Number(range.high);
  if (range.has_low) return (range.low_open ? "more than " : "at least ") + Number(range.low);
  if (range.has_high) return (range.high_open ? "less than " : "at most ") + Number(range.high);
  return "";
}

// Splits on the space character only, not on tabs. It moves the cursor to just past the word, and
// gives an empty string once only spaces or the end remain. For "on yes" it yields "on", then
// "yes", then "".
std::string NextWord(const char** cursor) {
  const char* at = *cursor;
  while (*at == ' ') ++at;
  const char* end = at;
  while (*end != '\0' && *end != ' ') ++end;
  *cursor = end;
  return std::string(at, end);
}

// Exact and case-sensitive. The loop ends at the first empty word, which is the end of the list.
// An empty word never matches, and a null list holds nothing.
bool IsListedWord(const char* list, const char* word) {
  if (list == nullptr) return false;
  for (std::string listed = NextWord(&list); !listed.empty(); listed = NextWord(&list)) {
    if (listed == word) return true;
  }
  return false;
}

namespace {

// The text of one field's default, as the row's reader would understand it.
std::string FieldDefaultText(const Directive& directive, const SettingField& field) {
  const float* d = field.defaults;
  switch (field.type) {
    case SettingType::BOOL:
      return d[0] != 0.0f ? "on" : "off";
    case SettingType::INT8:
      // A row with words but no default_words is a choice, whose stored code counts words from 1.
      // For reflectance model, code 3 walks "blinn", "phong", "parcinopy" and returns "parcinopy".
      // A code of 0 or below leaves the loop unrun and gives an empty word.
      if (directive.words != nullptr && directive.default_words == nullptr) {
        // A choice: its words are coded from 1.
        const char* list = directive.words;
        std::string word;
        for (int code = 1; code <= static_cast<int>(d[0]); ++code) word = NextWord(&list);
        return word;
      }
      // An INT8 that is not a choice, such as verbose, is written as its number.
      return Number(d[0]);
    case SettingType::INT:
    case SettingType::FLOAT:
      return Number(d[0]);
    case SettingType::INT3:
    case SettingType::FLOAT3:
      // The three parts share one default, so domain size reads "2 2 2".
      return Number(d[0]) + " " + Number(d[0]) + " " + Number(d[0]);
    case SettingType::SPECTRUM:
      // For example "660 1 for every sample".
      return Number(d[0]) + " " + Number(d[1]) + " for every sample";
    case SettingType::MATERIAL:
      return Number(d[0]) + " " + Number(d[1]) + " " + Number(d[2]) + " " + Number(d[3]) + " " +
             Number(d[4]) + " for every sample";
  }
  return "";
}

}  // namespace

// A row's default_note wins, as for seed or threads. Otherwise the fields' texts are joined with
// ", ": Russian roulette gives "0, 0.7" and rays from objects "off, 0". A row with no named field
// and no note gives an empty string.
std::string DefaultText(const Directive& directive) {
  if (directive.default_note != nullptr) return directive.default_note;
  std::string text;
  for (const SettingField& field : directive.settings) {
    if (field.name == nullptr) continue;
    if (!text.empty()) text += ", ";
    text += FieldDefaultText(directive, field);
  }
  return text;
}

}  // namespace lumvera
