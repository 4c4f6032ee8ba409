// Three-float vectors: the type and the few operations the scene and the
// light model share. Records embed vectors as plain float[3] arrays.
#pragma once

namespace lumvera {

struct Vector3 {
  float x;
  float y;
  float z;
};

// Scales v to unit length; a vector whose length is not positive stays as it is.
void Normalize(float v[3]);

// out = a x b; out must be neither a nor b.
void CrossProduct(const float a[3], const float b[3], float out[3]);

inline float DotProduct(const float a[3], const float b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The area of the parallelogram on the first three of the corners v (x y z
// each), in double: twice the triangle's.
double ParallelogramArea(const float* v);

}  // namespace lumvera
