// 4x4 single-precision matrices, row-major, used with row vectors: a point is
// (x, y, z, 1) times the matrix, and in A x B the transformation A acts first.
#pragma once

namespace lumvera {

// Element 4r + k is row r, column k; translation sits in elements 12 to 14.
using Matrix4 = float[16];

// A pivot (or elimination factor) smaller than this counts as zero.
constexpr float PIVOT_EPSILON = 1e-7f;

void IdentityMatrix(Matrix4 m);

// out = a x b; out must be distinct from a and b.
void MultiplyMatrices(const Matrix4 a, const Matrix4 b, Matrix4 out);

// dst = inverse of src by Gauss-Jordan elimination without row swaps. A
// singular src prints a message and leaves dst partly reduced.
void InvertMatrix(const Matrix4 src, Matrix4 dst);

// out = p transformed by m as a point, divided by w unless w is 1 or nearly 0.
// out may be p.
void TransformPoint(const float p[3], const Matrix4 m, float out[3]);

// Prints m on the standard error stream, after the title when there is one.
void PrintMatrix(const char* title, const Matrix4 m);

}  // namespace lumvera
