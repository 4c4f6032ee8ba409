// Tests of the vector operations, the matrix product, the inversion without
// row swaps, point transformation and printing.
#include "geometry/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/vector.h"

namespace lumvera {

namespace {

// Each element is checked separately, so a failure names its index.
void ExpectMatrixNear(const Matrix4 expected, const Matrix4 actual, float tolerance) {
  for (int i = 0; i < 16; i++) EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

TEST(VectorTest, NormalizeAndCrossProduct) {
  float v[3] = {3, 0, 4};
  Normalize(v);
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  EXPECT_FLOAT_EQ(v[2], 0.8f);
  float zero[3] = {0, 0, 0};
  // A zero vector stays zero rather than becoming NaN from a division by zero length.
  Normalize(zero);
  EXPECT_EQ(zero[0], 0.0f);
  EXPECT_EQ(zero[1], 0.0f);
  EXPECT_EQ(zero[2], 0.0f);

  const float a[3] = {1, 2, 3};
  const float b[3] = {-4, 5, 0.5f};
  float c[3];
  CrossProduct(a, b, c);
  // Each component is checked against the explicit cross-product formula.
  EXPECT_FLOAT_EQ(c[0], 2 * 0.5f - 3 * 5);
  EXPECT_FLOAT_EQ(c[1], 3 * -4 - 1 * 0.5f);
  EXPECT_FLOAT_EQ(c[2], 1 * 5 - 2 * -4);
}

TEST(MatrixTest, ProductAppliesLeftFactorFirst) {
  Matrix4 translate;
  IdentityMatrix(translate);
  translate[12] = 1.0f;
  Matrix4 scale = {};
  scale[0] = scale[5] = scale[10] = 2.0f;
  scale[15] = 1.0f;
  Matrix4 product;
  // Translate, then scale: the origin moves to 1 and is doubled to 2. In the reversed product the
  // origin scales to 0 and is then translated to 1.
  MultiplyMatrices(translate, scale, product);
  const float origin[3] = {0, 0, 0};
  float out[3];
  TransformPoint(origin, product, out);
  EXPECT_FLOAT_EQ(out[0], 2.0f);  // translated to 1, then scaled
  MultiplyMatrices(scale, translate, product);
  TransformPoint(origin, product, out);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
}

TEST(MatrixTest, InvertRegularMatrices) {
  struct Case {
    const char* what;
    Matrix4 m;
  };
  // "permutation" has a zero pivot in both of its first two rows, so both steps need an addition.
  // "pivot exactly 1" takes the branch that skips the small-pivot search.
  const Case cases[] = {
      {"general", {2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 0, 5, -2, 1, 1}},
      // Element (0,0) is zero: row 1 is added to row 0, no rows are swapped.
      {"zero leading pivot", {0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 3, 0, 7, 8, 9, 1}},
      {"permutation", {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {"pivot exactly 1", {1, 4, 0, 0, 2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix4 source;
    for (int i = 0; i < 16; i++) source[i] = c.m[i];
    Matrix4 inverse;
    // Stderr is captured to show the inversion prints nothing.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(InvertMatrix(source, inverse));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (int i = 0; i < 16; i++) EXPECT_EQ(source[i], c.m[i]);  // source untouched
    Matrix4 product;
    // The product is checked instead of the inverse itself, so one tolerance suits every case.
    MultiplyMatrices(c.m, inverse, product);
    Matrix4 identity;
    IdentityMatrix(identity);
    ExpectMatrixNear(identity, product, 1e-5f);
  }
}

TEST(MatrixTest, ZeroLeadingPivotGivesExactInverse) {
  // Traced: row 1 is added to row 0, giving (1,3) and dst (1,1). Eliminating gives (0,-2) and dst
  // (-1,0), and dividing by -2 gives dst (0.5,0). Row 0 then becomes dst (-0.5,1), and 1/4 is
  // 0.25. All of these are exact binary values, so the tolerance is zero.
  const Matrix4 m = {0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
  const Matrix4 expected = {-0.5f, 1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1};
  Matrix4 inverse;
  EXPECT_TRUE(InvertMatrix(m, inverse));
  ExpectMatrixNear(expected, inverse, 0.0f);
}

TEST(MatrixTest, SingularMatrixIsRefused) {
  struct Case {
    const char* what;
    Matrix4 m;
    bool dst_is_identity;
  };
  const Case cases[] = {
      {"zero matrix", {}, true},
      // Column 2 has no usable pivot below row 1: the first two columns are done.
      {"dependent rows", {1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1}, false},
      {"pivot below epsilon", {5e-8f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix4 inverse;
    EXPECT_FALSE(InvertMatrix(c.m, inverse)) << c.what;
    Matrix4 identity;
    IdentityMatrix(identity);
    if (c.dst_is_identity) ExpectMatrixNear(identity, inverse, 0.0f);
  }
}

TEST(MatrixTest, TransformPointDividesByUsableW) {
  struct Case {
    const char* what;
    float w_column[4];  // elements 3, 7, 11, 15
    float expected[3];
  };
  // The matrix translates by (2, 4, 6); the last column sets w.
  const Case cases[] = {
      {"w = 1", {0, 0, 0, 1}, {3, 5, 7}},
      {"w = 2", {0, 0, 0, 2}, {1.5f, 2.5f, 3.5f}},
      {"w from x", {1, 0, 0, 1}, {1.5f, 2.5f, 3.5f}},
      {"w = 0", {0, 0, 0, 0}, {3, 5, 7}},
      {"w tiny", {0, 0, 0, 5e-8f}, {3, 5, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix4 m;
    IdentityMatrix(m);
    m[12] = 2;
    m[13] = 4;
    m[14] = 6;
    m[3] = c.w_column[0];
    m[7] = c.w_column[1];
    m[11] = c.w_column[2];
    m[15] = c.w_column[3];
    float p[3] = {1, 1, 1};
    // Passing p as both input and output checks that TransformPoint reads all of p before writing.
    TransformPoint(p, m, p);  // in place
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(p[k], c.expected[k]);
  }
}

TEST(MatrixTest, MatrixTextFormat) {
  Matrix4 m;
  IdentityMatrix(m);
  // Element 13 is row 3, column 1, so 2.5 shows up second on the fourth printed line.
  m[13] = 2.5f;
  const std::string rows =
      "     1 row:  1  0  0  0\n"
      "     2 row:  0  1  0  0\n"
      "     3 row:  0  0  1  0\n"
      "     4 row:  0  2.5  0  1\n";
  // A null title adds no header line, only the rows.
  EXPECT_EQ(MatrixText("Title", m) + MatrixText(nullptr, m), "Title:\n" + rows + rows);
}

}  // namespace

}  // namespace lumvera
