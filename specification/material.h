// The material table: the leaf defaults, reading a material from the
// specification file, and choosing the two materials of a new primitive.
#pragma once

#include <string>
#include <vector>

namespace lumvera {

struct DirectiveReading;
struct FieldSettings;
struct Primitive;

// Reads entry index of the material table, one sample per line for
// spectrum_samples samples. The first sample's numbers are the rest of the
// directive line; each further sample comes from the next line of the file,
// after a label that ends at its first tab or colon. Missing numbers and
// out-of-range values are reported; corrections go on. (The leaf materials'
// defaults are in the directive table.)
void ReadMaterial(DirectiveReading& reading, int index);

// Gives a new primitive its front and back materials from the zero-based
// numbers top_mat and bot_mat (-1 for none): an invalid front becomes the
// leaf top material, an invalid back the same material as the front.
void AssignMaterials(const FieldSettings& settings, Primitive& prim, int top_mat, int bot_mat);

// Per spectrum sample, the share of the light striking it that the more absorbing of
// the two sides AssignMaterials gives for top_mat and bot_mat keeps: what a ray's
// weight books at a hit, and so what the noise of a one-run answer goes by.
std::vector<double> SidesAbsorptance(const FieldSettings& settings, int top_mat, int bot_mat);

// What is wrong with a material number an organ's side gives (1 the leaf top, 2
// the leaf bottom, 3 the first "material" line, 0 none), or "" when the light
// model has it; material_count counts the leaf's two sides.
std::string MaterialNumberProblem(const char* side, int number, int material_count);

}  // namespace lumvera
