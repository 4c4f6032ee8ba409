// The material table: the leaf defaults, reading a material from the
// specification file, and choosing the two materials of a new primitive.
#pragma once

#include <cstdio>

struct Primitive;

// Material lines are read with this limit, the terminator included.
constexpr int MATERIAL_LINE_SIZE = 255;

// Entries 0 (leaf top) and 1 (leaf bottom) get the leaf values for all five
// samples: reflectance 0.35, transmittance 0.55, both powers 0, Nt 1.4.
void SetLeafMaterialDefaults();

// Reads entry index of the material table, one sample per line for
// spectrum_samples samples. The first sample's numbers are the rest of the
// directive line, from *cursor on; each further sample comes from the next
// line of file, after a label that ends at its first tab or colon. Missing
// numbers and out-of-range values are reported; corrections go on.
void ReadMaterial(std::FILE* file, int index, char** cursor);

// Gives a new primitive its front and back materials from the zero-based
// numbers top_mat and bot_mat (-1 for none): an invalid front becomes the
// leaf top material, an invalid back the same material as the front.
void AssignMaterials(Primitive& prim, int top_mat, int bot_mat);
