// Materials of the specification file and the rule that picks a primitive's
// front and back materials.
#include "field/material.h"

#include <cstdio>

#include "field/tokenizer.h"
#include "geometry/primitive.h"
#include "model/message.h"
#include "model/settings.h"

// Only entries 0 and 1 are set, and for every slot up to MAX_SPECTRUM_SAMPLES, not just the
// samples in use; the other entries are not touched.
void SetLeafMaterialDefaults() {
  for (int entry = 0; entry < 2; ++entry) {
    Material& material = field_settings.material_table[entry];
    for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
      material.reflectance[s] = 0.35f;
      material.spec_power[s] = 0.0f;
      material.transmittance[s] = 0.55f;
      material.trans_power[s] = 0.0f;
      material.Nt[s] = 1.4f;
    }
  }
}

namespace {

// Reads the five numbers of sample s; false (after the message naming the
// first missing value) when the line ends early. Values read stay stored.
bool ReadMaterialSample(Material& material, int s, char** cursor) {
  // The targets and the messages share one order, the order of the numbers on a sample line, so
  // the message for value k names the field that targets[k] would have filled.
  float* const targets[5] = {&material.reflectance[s], &material.spec_power[s],
                             &material.transmittance[s], &material.trans_power[s], &material.Nt[s]};
  static const char* const missing[5] = {
      "Error reading reflectance[%d].\n", "Error reading spec. power[%d].\n",
      "Error reading transmittance[%d].\n", "Error reading trans_power[%d].\n",
      "Error reading Nt[%d].\n"};
  for (int value = 0; value < 5; ++value) {
    const char* token = SplitToken(cursor, MATERIAL_SEPARATORS);
    if (token == nullptr) {
      std::fprintf(stderr, missing[value], s);
      return false;
    }
    *targets[value] = TokenToFloat(token);
  }
  return true;
}

// Brings reflectance and transmittance into 0..1 with a sum of at most 1.
void CorrectMaterialSample(Material& material, int s) {
  float& reflectance = material.reflectance[s];
  float& transmittance = material.transmittance[s];
  // Each bound is clamped on its own before the sum is checked: reflectance 1.2 with transmittance
  // 0.3 becomes 1 and 0.3, and then the sum of 1.3 drops transmittance to 0.
  if (reflectance > 1.0f) {
    LumveraMessage("reflectance cannot be more than 1!. Adjusted to 1.\n");
    reflectance = 1.0f;
  }
  if (reflectance < 0.0f) {
    LumveraMessage("reflectance cannot be less than 0!. Adjusted to 0.\n");
    reflectance = 0.0f;
  }
  if (transmittance > 1.0f) {
    LumveraMessage("transmittance cannot be more than 1!. Adjusted to 1.\n");
    transmittance = 1.0f;
  }
  if (transmittance < 0.0f) {
    LumveraMessage("transmittance cannot be less than 0!. Adjusted to 0.\n");
    transmittance = 0.0f;
  }
  // Only transmittance gives way: 0.6 and 0.7 keep reflectance at 0.6 and set transmittance to
  // 0.4.
  if (reflectance + transmittance > 1.0f) {
    LumveraMessage(
        "sum of transmittance and reflectance cannot be more than 1. Transmittance adjusted to "
        "1-reflectance.\n");
    transmittance = 1.0f - reflectance;
  }
}

}  // namespace

void ReadMaterial(std::FILE* file, int index, char** cursor) {
  // An index outside the table reads nothing, so any further sample lines of this material stay
  // unread in file.
  if (index < 0 || index >= MAX_MATERIALS) return;
  Material& material = field_settings.material_table[index];
  char line[MATERIAL_LINE_SIZE];
  for (int s = 0; s < field_settings.spectrum_samples && s < MAX_SPECTRUM_SAMPLES; ++s) {
    // Sample 0 goes on along the directive line from the caller's cursor; every later sample takes
    // a fresh line.
    char* sample_cursor = *cursor;
    if (s > 0) {
      // End of file stops reading quietly and keeps the samples already done.
      if (std::fgets(line, sizeof line, file) == nullptr) return;
      sample_cursor = line;
      SplitToken(&sample_cursor, NAME_SEPARATORS);  // the label
    }
    const bool complete = ReadMaterialSample(material, s, &sample_cursor);
    // Only sample 0 moves the caller's cursor, past the numbers it took; later samples point into
    // the local buffer.
    if (s == 0) *cursor = sample_cursor;
    // An incomplete sample is not corrected, and no later sample is read.
    if (!complete) return;
    CorrectMaterialSample(material, s);
  }
}

void AssignMaterials(Primitive& prim, int top_mat, int bot_mat) {
  const Material* table = field_settings.material_table;
  const int count = field_settings.material_count;
  // Validity is checked against material_count, not MAX_MATERIALS. With a count of 2, top_mat -1
  // and bot_mat 3 give table[0] to both faces, because an invalid back copies the front rather
  // than taking entry 1.
  const Material* front = (top_mat >= 0 && top_mat < count) ? &table[top_mat] : &table[0];
  const Material* back = (bot_mat >= 0 && bot_mat < count) ? &table[bot_mat] : front;
  prim.materials[0] = front;
  prim.materials[1] = back;
}
