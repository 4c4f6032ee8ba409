// Matrix product, Gauss-Jordan inversion, point transformation and printing.
#include "geometry/matrix.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace lumvera {

// Indices 0, 5, 10 and 15 are the ones divisible by 5, which is the diagonal of a row-major 4x4
// array.
void IdentityMatrix(Matrix4 m) {
  for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Element (i, j) is row i of a times column j of b. With row vectors, p x a x b applies a first.
// out is zeroed and summed in place, so it must not alias a or b.
void MultiplyMatrices(const Matrix4 a, const Matrix4 b, Matrix4 out) {
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      out[4 * i + j] = 0.0f;
      for (int k = 0; k < 4; k++) out[4 * i + j] += a[4 * i + k] * b[4 * k + j];
    }
  }
}

namespace {

void AddRow(float* m, int to, int from) {
  for (int k = 0; k < 4; k++) m[4 * to + k] += m[4 * from + k];
}

void DivideRow(float* m, int row, float p) {
  for (int k = 0; k < 4; k++) m[4 * row + k] /= p;
}

void SubtractRow(float* m, int to, int from, float f) {
  for (int k = 0; k < 4; k++) m[4 * to + k] -= f * m[4 * from + k];
}

}  // namespace

// Each row operation on the working copy is repeated on dst, which starts as the identity. When
// copy has been reduced to the identity, dst holds the inverse. src itself is never written.
bool InvertMatrix(const Matrix4 src, Matrix4 dst) {
  float copy[16];
  std::memcpy(copy, src, sizeof copy);
  IdentityMatrix(dst);
  for (int i = 0; i < 4; i++) {
    float p = copy[4 * i + i];
    // A pivot of exactly 1.0f skips the search for a replacement.
    if (p != 1.0f && std::fabs(p) < PIVOT_EPSILON) {
      // Rows below are added, never swapped, so rows above keep their pivots.
      int j = i + 1;
      while (j < 4 && std::fabs(copy[4 * j + i]) < PIVOT_EPSILON) j++;
      if (j == 4) return false;
      // Row j is added rather than swapped in. Columns left of i in row j are already zero, so row
      // i keeps its zeros there. Example: rows (0,2) and (1,1) become (1,3) and (1,1) before the
      // divide.
      AddRow(copy, i, j);
      AddRow(dst, i, j);
      p = copy[4 * i + i];
    }
    DivideRow(copy, i, p);
    DivideRow(dst, i, p);
    for (int j = 0; j < 4; j++) {
      if (j == i) continue;
      const float f = copy[4 * j + i];
      // A factor below PIVOT_EPSILON is left in copy rather than eliminated.
      if (std::fabs(f) >= PIVOT_EPSILON) {
        SubtractRow(copy, j, i, f);
        SubtractRow(dst, j, i, f);
      }
    }
  }
  return true;
}

// Coordinate k is p dotted with column k of m, plus the translation in element 12 + k. All four
// sums are taken before out is written, so out may be p.
void TransformPoint(const float p[3], const Matrix4 m, float out[3]) {
  float x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
  float y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
  float z = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
  const float w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
  // w = 0 or |w| below 1e-7 returns the undivided point. Example: translation (2,4,6) with m[15] =
  // 2 maps (1,1,1) to (3,5,7)/2 = (1.5,2.5,3.5).
  if (w != 1.0f && std::fabs(w) >= 1e-7f) {
    x /= w;
    y /= w;
    z /= w;
  }
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

std::string MatrixText(const char* title, const Matrix4 m) {
  std::string text;
  if (title != nullptr) text = std::string(title) + ":\n";
  char piece[32];
  for (int r = 0; r < 4; r++) {
    std::snprintf(piece, sizeof piece, "     %d row:", r + 1);
    text += piece;
    for (int k = 0; k < 4; k++) {
      // %g drops trailing zeros, so 1.0 prints as "1" and 2.5 as "2.5".
      std::snprintf(piece, sizeof piece, "  %g", m[4 * r + k]);
      text += piece;
    }
    text += "\n";
  }
  return text;
}

}  // namespace lumvera
