// A query: one object whose absorbed light goes back to the master that asked.
#pragma once

#include "model/settings.h"

namespace lumvera {

struct Primitive;

struct Query {
  int module_id;
  int master;
  int ray_counts[MAX_SPECTRUM_SAMPLES];
  double sum[MAX_SPECTRUM_SAMPLES];
  double sum_sq[MAX_SPECTRUM_SAMPLES];
  double ratio_sum;
  double ratio_sum_sq;
  int parameter_count;
  // Rays-from-objects only: the emitting rhombus and its lobe.
  float emission_origin[3];
  float emission_normal[3];
  float emission_edge1[3];
  float emission_edge2[3];
  float emission_exponent;
  float emission_area;
  Primitive* primitive;  // not owned
  // Rays-from-objects only: the emitter is the triangle with corners
  // emission_origin, +edge1 and +edge2 rather than the whole parallelogram.
  bool emission_triangle;
};

// The queries of a step, in the order they came.
struct QueryList {
  Query* queries;  // null while the list is absent
  int count;
  int capacity;
};

}  // namespace lumvera
