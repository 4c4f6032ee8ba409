// 4x4 single-precision matrices, row-major, used with row vectors: a point is
// (x, y, z, 1) times the matrix, and in A x B the transformation A acts first.
#pragma once

#include <string>

namespace lumvera {

// Element 4r + k is row r, column k; translation sits in elements 12 to 14.
using Matrix4 = float[16];

// A pivot (or elimination factor) smaller than this counts as zero.
constexpr float PIVOT_EPSILON = 1e-7f;

void IdentityMatrix(Matrix4 m);

// out = a x b; out must be distinct from a and b.
void MultiplyMatrices(const Matrix4 a, const Matrix4 b, Matrix4 out);

// dst = inverse of src by Gauss-Jordan elimination without row swaps; false
// for a singular src, which leaves dst partly reduced.
bool InvertMatrix(const Matrix4 src, Matrix4 dst);

// out = p transformed by m as a point, divided by w unless w is 1 or nearly 0.
// out may be p.
void TransformPoint(const float p[3], const Matrix4 m, float out[3]);

// m as the field shows it in its trace, after the title when there is one:
// a line per row.
std::string MatrixText(const char* title, const Matrix4 m);

}  // namespace lumvera
