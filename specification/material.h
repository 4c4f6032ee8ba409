// The material table: the leaf defaults, reading a material from the
// specification file, and choosing the two materials of a new primitive.
#pragma once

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

}  // namespace lumvera
