// Tests of the matrix stack: order of transformations, rotations, lazy
// initialisation and the limits of push and pop.
#include "geometry/matrix_stack.h"

#include <gtest/gtest.h>

#include <cmath>

#include "light/test_scene.h"

namespace lumvera {

namespace {

void Current(Matrix4 out) { GetMatrix(out); }

void Apply(const float p[3], float out[3]) {
  Matrix4 m;
  Current(m);
  TransformPoint(p, m, out);
}

void ExpectPoint(const float expected[3], const float actual[3], float tolerance) {
  for (int k = 0; k < 3; k++) EXPECT_NEAR(expected[k], actual[k], tolerance) << "coordinate " << k;
}

TEST(MatrixStackTest, TranslateThenRotateRotatesPointsFirst) {
  ResetMatrixStack();
  const float t[3] = {1, 0, 0};
  Translate(t);
  const float r[4] = {90, 0, 0, 1};
  Rotate(r);
  const float p[3] = {1, 0, 0};
  float out[3];
  Apply(p, out);
  const float expected[3] = {1, 1, 0};
  ExpectPoint(expected, out, 1e-6f);

  ResetMatrixStack();
  const float t2[3] = {1, 2, 3};
  Translate(t2);
  const float origin[3] = {0, 0, 0};
  Apply(origin, out);
  ExpectPoint(t2, out, 0.0f);
}

TEST(MatrixStackTest, ScaleAndMultMatrixCompose) {
  ResetMatrixStack();
  const float s[3] = {2, 3, 4};
  Scale(s);
  Matrix4 translate;
  IdentityMatrix(translate);
  translate[12] = 1;
  MultMatrix(translate);  // given last, acts first
  const float p[3] = {1, 1, 1};
  float out[3];
  Apply(p, out);
  const float expected[3] = {4, 3, 4};
  ExpectPoint(expected, out, 0.0f);
}

// Right-handed rotation of v about the unit axis, in double precision.
void Rodrigues(const double axis[3], double degrees, const float v[3], float out[3]) {
  const double a = degrees * 3.141592653589793 / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const double dot = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
  const double cross[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                           axis[0] * v[1] - axis[1] * v[0]};
  for (int k = 0; k < 3; k++)
    out[k] = static_cast<float>(v[k] * c + cross[k] * s + axis[k] * dot * (1 - c));
}

TEST(MatrixStackTest, RotateIsRightHandedAboutAnyAxis) {
  struct Case {
    float r[4];
  };
  const Case cases[] = {
      {{90, 0, 0, 1}},   {{90, 1, 1, 1}},      {{-30, 1, 0, 0}}, {{45, 0, 2, 0}},
      {{120, 1, 1, 1}},  {{200, -1, 2, 0.5f}}, {{15, 2, 2, 2}},  {{73, -3, -3, -3}},
      {{0, 0.3f, 0, 1}}, {{360, 1, 2, 3}},
  };
  const float points[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, -2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "angle " << c.r[0] << " axis " << c.r[1] << " " << c.r[2] << " " << c.r[3]);
    const double length =
        std::sqrt(double(c.r[1]) * c.r[1] + double(c.r[2]) * c.r[2] + double(c.r[3]) * c.r[3]);
    const double axis[3] = {c.r[1] / length, c.r[2] / length, c.r[3] / length};
    ResetMatrixStack();
    testing::internal::CaptureStderr();
    Rotate(c.r);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const auto& p : points) {
      float out[3];
      float expected[3];
      Apply(p, out);
      Rodrigues(axis, c.r[0], p, expected);
      ExpectPoint(expected, out, 2e-6f);
    }
  }
}

TEST(MatrixStackTest, RotateAboutZeroAxisCollapsesToTheOrigin) {
  ResetMatrixStack();
  const float t[3] = {1, 2, 3};
  Translate(t);
  const float r[4] = {90, 0, 0, 0};
  testing::internal::CaptureStderr();
  Rotate(r);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot get an inverse matrix for a singular matrix.\n");
  const float points[][3] = {{0, 0, 0}, {5, -1, 2}, {100, 100, 100}};
  for (const auto& p : points) {
    float out[3];
    Apply(p, out);
    ExpectPoint(t, out, 0.0f);
  }
}

TEST(MatrixStackTest, PushLimit) {
  ResetMatrixStack();
  testing::internal::CaptureStderr();
  for (int i = 0; i < MATRIX_STACK_DEPTH - 1; i++) ASSERT_EQ(PushMatrix(), 1) << "push " << i;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PushMatrix(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: matrix stack full. PushMatrix ignored.\n");
  EXPECT_EQ(matrix_stack.top, MATRIX_STACK_DEPTH - 1);
}

TEST(MatrixStackTest, PopRestoresAndRefusesTheLastMatrix) {
  ResetMatrixStack();
  ASSERT_EQ(PushMatrix(), 1);
  const float t[3] = {1, 0, 0};
  Translate(t);
  ASSERT_EQ(PopMatrix(), 1);
  Matrix4 m;
  Current(m);
  Matrix4 identity;
  IdentityMatrix(identity);
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], identity[i]);

  testing::internal::CaptureStderr();
  EXPECT_EQ(PopMatrix(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: the last matrix cannot be popped.\n");
  EXPECT_EQ(matrix_stack.top, 0);
}

TEST(MatrixStackTest, FirstUseInitialisesTheStack) {
  // A never-used stack: pop initialises it silently and refuses.
  matrix_stack.top = -1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PopMatrix(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(matrix_stack.top, 0);
  Matrix4 identity;
  IdentityMatrix(identity);
  Matrix4 m;
  Current(m);
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], identity[i]);

  // Any other first use starts from the identity too.
  matrix_stack.top = -1;
  const float t[3] = {0, 0, 5};
  Translate(t);
  EXPECT_EQ(matrix_stack.top, 0);
  Current(m);
  EXPECT_EQ(m[14], 5.0f);
  EXPECT_EQ(m[0], 1.0f);

  matrix_stack.top = -1;
  GetMatrix(nullptr);
  EXPECT_EQ(matrix_stack.top, 0);
}

}  // namespace

}  // namespace lumvera
