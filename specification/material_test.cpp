// Tests of the material table: reading samples from the specification file,
// the corrections and their order, cut-short samples, and the choice of a new
// primitive's front and back materials.
#include "specification/material.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "light/test_light_scene.h"
#include "model/settings.h"
#include "specification/directive_table.h"
#include "specification/specification_stream.h"

namespace lumvera {

namespace {

// Reads the text as a specification file into the scene, its defaults set
// first, and returns what the scene said meanwhile.
std::string ReadSpecificationText(LightScene& scene, const std::string& text) {
  // The counter gives every call its own file name, so the files written for successive cases
  // never share a path.
  static int serial = 0;
  std::string path = testing::TempDir() + "spec_material_" + std::to_string(++serial) + ".txt";
  std::FILE* file = std::fopen(path.c_str(), "w");
  EXPECT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  std::fclose(file);
  // The scene's messages go to this local log only while the file is read, and are cleared again
  // before the log goes out of scope.
  MessageLog log;
  scene.messages = LogTo(log);
  // Defaults are set again on every call, because SamplesCorrectionsAndMessages reuses one scene
  // for all its cases. The LEAF and ZERO samples the cases expect where nothing was read are these
  // defaults.
  SetDefaultSettings(scene);
  std::FILE* read = std::fopen(path.c_str(), "r");
  EXPECT_NE(read, nullptr);
  // The read is expected to succeed even where the log reports errors.
  EXPECT_TRUE(ReadSpecificationStream(scene, read, true).ok());
  std::fclose(read);
  scene.messages = nullptr;
  std::remove(path.c_str());  // read whole: nothing is left in the temporary directory
  // What the reader corrects or cannot read, the program survives.
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  return LogText(log);
}

// The five numbers of one spectrum sample, in the order a material line gives them.
struct Sample {
  float reflectance, spec_power, transmittance, trans_power, Nt;
};

// Compares all five fields of sample s of table entry entry. The trace names both, so a failure
// shows which one.
void ExpectSample(const FieldSettings& settings, int entry, int s, const Sample& expected) {
  const Material& m = settings.material_table[entry];
  SCOPED_TRACE("entry " + std::to_string(entry) + " sample " + std::to_string(s));
  EXPECT_FLOAT_EQ(m.reflectance[s], expected.reflectance);
  EXPECT_FLOAT_EQ(m.spec_power[s], expected.spec_power);
  EXPECT_FLOAT_EQ(m.transmittance[s], expected.transmittance);
  EXPECT_FLOAT_EQ(m.trans_power[s], expected.trans_power);
  EXPECT_FLOAT_EQ(m.Nt[s], expected.Nt);
}

// LEAF is what both leaf sides hold by default. ZERO is what a "material" entry holds where
// nothing was read into it.
constexpr Sample LEAF = {0.35f, 0, 0.55f, 0, 1.4f};
constexpr Sample ZERO = {0, 0, 0, 0, 0};

// entry is the table index: 0 for the leaf top, 1 for the leaf bottom, 2 for the first "material"
// line. messages is the whole expected log text, "" for none.
struct MaterialCase {
  const char* title;
  const char* text;
  const char* messages;
  int entry;
  Sample sample0;
  Sample sample1;
};

// The corrections run in order. In "reflectance above 1 then the sum", 1.2 is first clamped to 1,
// and then 1 + 0.5 > 1 sets transmittance to 1 - 1 = 0. Values of a cut-short sample are kept
// uncorrected, as in "four numbers", where 1.5 stays.
TEST(Material, SamplesCorrectionsAndMessages) {
  // In "second line without a label" the line has no tab or colon, so all of it is the label and
  // reflectance[1] finds nothing. In "next directive taken as a sample line", "version" is the
  // label and 3 becomes reflectance[1].
  const MaterialCase cases[] = {
      {"leaf top, one sample",
       "leaf material (top): 0.1 20 0.5 10 1.4\n",
       "",
       0,
       {0.1f, 20, 0.5f, 10, 1.4f},
       LEAF},
      {"leaf bottom in parentheses",
       "leaf material (bottom):\t(0.2, 1; 0.3, 2, 1.5)\n",
       "",
       1,
       {0.2f, 1, 0.3f, 2, 1.5f},
       LEAF},
      {"two samples with a label",
       "spectrum samples: 2\nmaterial: 0.1,1,0.2,2,1.1\nred: 0.3 3 0.4 4 1.2\n",
       "",
       2,
       {0.1f, 1, 0.2f, 2, 1.1f},
       {0.3f, 3, 0.4f, 4, 1.2f}},
      {"second line without a label",
       "spectrum samples: 2\nleaf material (top): 0.1 20 0.5 10 1.4\n0.2 1 0.3 1 1\n",
       "Error reading reflectance[1].\n",
       0,
       {0.1f, 20, 0.5f, 10, 1.4f},
       LEAF},
      {"second line missing at the end",
       "spectrum samples: 2\nmaterial: 0.1 1 0.2 2 1.1\n",
       "",
       2,
       {0.1f, 1, 0.2f, 2, 1.1f},
       ZERO},
      {"next directive taken as a sample line",
       "spectrum samples: 2\nmaterial: 0.1 1 0.2 2 1.1\nversion: 3\n",
       "Error reading spec. power[1].\n",
       2,
       {0.1f, 1, 0.2f, 2, 1.1f},
       {3, 0, 0, 0, 0}},
      {"reflectance above 1 then the sum",
       "material: 1.2 0 0.5 0 1\n",
       "Lumvera - reflectance cannot be more than 1!. Adjusted to 1.\n"
       "Lumvera - sum of transmittance and reflectance cannot be more than 1. Transmittance "
       "adjusted to 1-reflectance.\n",
       2,
       {1, 0, 0, 0, 1},
       ZERO},
      {"sum only",
       "material: 0.6 0 0.6 0 1\n",
       "Lumvera - sum of transmittance and reflectance cannot be more than 1. Transmittance "
       "adjusted to 1-reflectance.\n",
       2,
       {0.6f, 0, 1.0f - 0.6f, 0, 1},
       ZERO},
      {"reflectance below 0, transmittance above 1",
       "material: -0.5 0 1.5 0 1\n",
       "Lumvera - reflectance cannot be less than 0!. Adjusted to 0.\n"
       "Lumvera - transmittance cannot be more than 1!. Adjusted to 1.\n",
       2,
       {0, 0, 1, 0, 1},
       ZERO},
      {"transmittance below 0",
       "material: 0.5 0 -0.1 0 1\n",
       "Lumvera - transmittance cannot be less than 0!. Adjusted to 0.\n",
       2,
       {0.5f, 0, 0, 0, 1},
       ZERO},
      {"bounds pass unchanged", "material: 1 0 0 0 1\n", "", 2, {1, 0, 0, 0, 1}, ZERO},
      {"four numbers: cut short, not corrected",
       "material: 1.5 2 0.5 3\n",
       "Error reading Nt[0].\n",
       2,
       {1.5f, 2, 0.5f, 3, 0},
       ZERO},
      {"nothing after the name", "leaf material (top):\n", "Error reading reflectance[0].\n", 0,
       LEAF, LEAF},
      {"two values",
       "leaf material (top): 0.1 5\n",
       "Error reading transmittance[0].\n",
       0,
       {0.1f, 5, 0.55f, 0, 1.4f},
       LEAF},
      {"three values",
       "material: 0.1 5 0.2\n",
       "Error reading trans_power[0].\n",
       2,
       {0.1f, 5, 0.2f, 0, 0},
       ZERO},
  };
  LightScene scene;
  for (const MaterialCase& c : cases) {
    SCOPED_TRACE(c.title);
    // The whole log text is compared, so both the wording and the order of the messages count.
    EXPECT_EQ(ReadSpecificationText(scene, c.text), c.messages);
    ExpectSample(scene.settings, c.entry, 0, c.sample0);
    ExpectSample(scene.settings, c.entry, 1, c.sample1);
  }
}

// Reading one sample changes only sample 0 of entry 0. The other samples of that entry and the
// other leaf side keep their defaults.
TEST(Material, LaterSamplesKeepTheirValues) {
  LightScene scene;
  ReadSpecificationText(scene, "leaf material (top): 0.1 20 0.5 10 1.4\n");
  for (int s = 1; s < MAX_SPECTRUM_SAMPLES; ++s) ExpectSample(scene.settings, 0, s, LEAF);
  ExpectSample(scene.settings, 1, 0, LEAF);
}

// "material" lines fill the table from entry 2 on, after the two leaf sides. Two lines therefore
// give a count of 4.
TEST(Material, MaterialDirectivesFillTheTableInOrder) {
  LightScene scene;
  ReadSpecificationText(scene, "material: 0.1 0 0 0 1\nmaterial: 0.2 0 0 0 1\n");
  EXPECT_EQ(scene.settings.material_count, 4);
  EXPECT_FLOAT_EQ(scene.settings.material_table[2].reflectance[0], 0.1f);
  EXPECT_FLOAT_EQ(scene.settings.material_table[3].reflectance[0], 0.2f);
}

// With four entries, 4 is already beyond the table. Any negative number, not only -1, counts as
// none. An invalid front falls back to entry 0, and an invalid back follows the front.
TEST(Material, FrontAndBackOfANewPrimitive) {
  LightScene scene;
  ReadSpecificationText(scene, "material: 0.1 0 0 0 1\nmaterial: 0.2 0 0 0 1\n");
  const Material* table = scene.settings.material_table;
  struct Case {
    int top_mat, bot_mat;
    int front, back;
  } cases[] = {
      {2, 3, 2, 3},    // both valid
      {-1, -1, 0, 0},  // no numbers: leaf top on both sides
      {4, 1, 0, 1},    // front beyond the table, back valid
      {3, -1, 3, 3},   // back missing: same as the front
      {3, 4, 3, 3},    // back beyond the table
      {-2, 2, 0, 2},
  };
  for (const Case& c : cases) {
    // Each primitive starts zeroed. Comparing addresses checks that the materials point into the
    // scene's table itself.
    Primitive prim = {};
    AssignMaterials(scene.settings, prim, c.top_mat, c.bot_mat);
    EXPECT_EQ(prim.materials[0], &table[c.front]) << c.top_mat << " " << c.bot_mat;
    EXPECT_EQ(prim.materials[1], &table[c.back]) << c.top_mat << " " << c.bot_mat;
  }
}

}  // namespace

}  // namespace lumvera
