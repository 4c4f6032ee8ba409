// Vector operations on plain three-float arrays.
#include "geometry/vector.h"

#include <cmath>

namespace lumvera {

void Normalize(float v[3]) {
  // The root in double precision, the result rounded to float.
  const float length =
      static_cast<float>(std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
  if (length > 0) {
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
  }
}

void CrossProduct(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

double ParallelogramArea(const float* v) {
  double u[3], w[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = static_cast<double>(v[3 + k]) - v[k];
    w[k] = static_cast<double>(v[6 + k]) - v[k];
  }
  const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                       u[0] * w[1] - u[1] * w[0]};
  return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

}  // namespace lumvera
