// Materials of the specification file and the rule that picks a primitive's
// front and back materials.
#include "specification/material.h"

#include <algorithm>
#include <cstdio>

#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "model/message.h"
#include "model/settings.h"
#include "specification/directive_reading.h"

namespace lumvera {

namespace {

// Reads the five numbers of sample s; false (after the message naming the
// first missing value) when the line ends early. Values read stay stored.
bool ReadMaterialSample(const DirectiveReading& reading, Material& material, int s) {
  // The three arrays share one order, so value k is stored through targets[k] and its failure uses
  // missing[k] and names[k].
  float* const targets[5] = {&material.reflectance[s], &material.spec_power[s],
                             &material.transmittance[s], &material.trans_power[s], &material.Nt[s]};
  static const char* const missing[5] = {
      "Error reading reflectance[%d].\n", "Error reading spec. power[%d].\n",
      "Error reading transmittance[%d].\n", "Error reading trans_power[%d].\n",
      "Error reading Nt[%d].\n"};
  static const char* const names[5] = {"reflectance", "specular power", "transmittance",
                                       "transmission power", "Nt"};
  // Reflectance and transmittance are checked by their corrections below; a
  // negative power means an exact direction (a mirror, or straight through).
  const std::string sample = "sample " + std::to_string(s + 1) + ": ";
  for (int value = 0; value < 5; ++value) {
    const char* token = nullptr;
    // Every number is accepted here; only reflectance and transmittance are bounded, and that
    // happens later in CorrectMaterialSample.
    if (!TakeNumber(reading, MATERIAL_SEPARATORS, NumberKind::FLOAT, ANY_VALUE,
                    sample + names[value], token)) {
      // Lumvera's own warning is told only when no check is collecting. The check note is recorded
      // either way.
      if (reading.file.check == nullptr)
        Tell(reading.file.scene.messages, MessageLevel::WARNING, missing[value], s);
      // The count reported is the number of values read before the gap: a line with three numbers
      // reports "found 3".
      NoteProblem(reading, sample +
                               "needs 5 numbers (reflectance, specular power, transmittance, "
                               "transmission power, Nt), found " +
                               std::to_string(value));
      return false;
    }
    *targets[value] = TokenToFloat(token);
  }
  return true;
}

// One correction: Lumvera's message, or the check's note of the value.
void Correct(const DirectiveReading& reading, const char* message, const std::string& note) {
  ReaderMessage(reading.file, "%s", message);
  NoteProblem(reading, note);
}

// Brings one fraction of the light into 0..1, with Lumvera's message.
void ClampFraction(const DirectiveReading& reading, const std::string& sample, const char* name,
                   float& value) {
  const bool above = value > 1.0f;
  // A NaN is neither above 1 nor below 0, so it passes through unchanged.
  if (!above && !(value < 0.0f)) return;
  const std::string message =
      std::string(name) + (above ? " cannot be more than 1!. Adjusted to 1.\n"
                                 : " cannot be less than 0!. Adjusted to 0.\n");
  Correct(reading, message.c_str(),
          sample + name + (above ? " is more than 1" : " is less than 0"));
  // The value is changed only after the message and note, which both describe the original value.
  value = above ? 1.0f : 0.0f;
}

// Brings reflectance and transmittance into 0..1 with a sum of at most 1.
void CorrectMaterialSample(const DirectiveReading& reading, Material& material, int s) {
  float& reflectance = material.reflectance[s];
  float& transmittance = material.transmittance[s];
  const std::string sample = "sample " + std::to_string(s + 1) + ": ";
  // Both values are clamped before the sum test. Example: reflectance 0.7 and transmittance 1.4
  // become 0.7 and 1, then transmittance is reduced to 0.3.
  ClampFraction(reading, sample, "reflectance", reflectance);
  ClampFraction(reading, sample, "transmittance", transmittance);
  if (reflectance + transmittance > 1.0f) {
    Correct(reading,
            "sum of transmittance and reflectance cannot be more than 1. Transmittance adjusted "
            "to 1-reflectance.\n",
            sample + "reflectance and transmittance add up to more than 1");
    transmittance = 1.0f - reflectance;
  }
}

}  // namespace

void ReadMaterial(DirectiveReading& reading, int index) {
  // An index outside the table reads nothing and notes no problem.
  if (index < 0 || index >= MAX_MATERIALS) return;
  FieldSettings& settings = reading.file.scene.settings;
  Material& material = settings.material_table[index];
  char line[SPECIFICATION_LINE_SIZE];
  char* sample_cursor = nullptr;
  // sample_reading shares the file and index but gets its own cursor. The first sample is read
  // from the directive's own line; each later sample comes from the line that follows it.
  DirectiveReading sample_reading{reading.file, reading.index, reading.cursor};
  const int samples = settings.spectrum_samples;
  // Samples beyond MAX_SPECTRUM_SAMPLES are neither read nor have their lines consumed.
  for (int s = 0; s < samples && s < MAX_SPECTRUM_SAMPLES; ++s) {
    if (s > 0) {
      // If the file ends early, the samples already read stay stored in the material.
      if (!NextSpecificationPiece(reading.file.lines, line)) {
        NoteProblem(reading, "needs a line for each of " + std::to_string(samples) +
                                 " samples; the file ends after " + std::to_string(s));
        return;
      }
      sample_cursor = line;
      sample_reading.cursor = &sample_cursor;
      NextToken(&sample_cursor, NAME_SEPARATORS);  // the label
    }
    // Reading stops at the first incomplete sample, and that sample is not corrected.
    if (!ReadMaterialSample(sample_reading, material, s)) return;
    CorrectMaterialSample(sample_reading, material, s);
  }
}

void AssignMaterials(const FieldSettings& settings, Primitive& prim, int top_mat, int bot_mat) {
  const Material* table = settings.material_table;
  const int count = settings.material_count;
  // An out-of-range front number falls back to entry 0, and the back falls back to the front.
  // Example: with count 3, top 5 and bottom -1 both sides get table[0].
  const Material* front = (top_mat >= 0 && top_mat < count) ? &table[top_mat] : &table[0];
  const Material* back = (bot_mat >= 0 && bot_mat < count) ? &table[bot_mat] : front;
  prim.materials[0] = front;
  prim.materials[1] = back;
}

std::vector<double> SidesAbsorptance(const FieldSettings& settings, int top_mat, int bot_mat) {
  Primitive sides{};
  AssignMaterials(settings, sides, top_mat, bot_mat);
  std::vector<double> absorptance;
  // At least one sample is computed, even when spectrum_samples is 0 or less.
  for (int k = 0; k < std::clamp(settings.spectrum_samples, 1, MAX_SPECTRUM_SAMPLES); ++k) {
    double most = 0;
    for (const Material* side : sides.materials) {
      // Each side keeps 1 - reflectance - transmittance, and the larger of the two sides wins.
      // Example: front 0.1 and 0.1 keep 0.8; back 0.4 and 0.4 keep 0.2; the result is 0.8.
      const double kept = 1.0 - side->reflectance[k] - side->transmittance[k];
      most = std::max(most, kept);
    }
    absorptance.push_back(std::min(most, 1.0));
  }
  return absorptance;
}

std::string MaterialNumberProblem(const char* side, int number, int material_count) {
  // Numbers are counted from 1, with 0 meaning none, so 0 up to material_count gives an empty
  // result. Example: with a count of 4, number 5 yields "its top material 5 is not defined: the
  // light model has 4 ...".
  if (number < 0) return std::string("its ") + side + " material numbers start at 1 (0 for none)";
  if (number <= material_count) return "";
  return std::string("its ") + side + " material " + std::to_string(number) +
         " is not defined: the light model has " + std::to_string(material_count) +
         " (1 the leaf top, 2 the leaf bottom, then its \"material\" lines)";
}

}  // namespace lumvera
