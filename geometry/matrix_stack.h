// The matrix stack that places the primitives of the primitive file, in the
// manner of a graphics library's immediate mode.
#pragma once

#include "geometry/matrix.h"
#include "lumvera/message.h"

namespace lumvera {

constexpr int MATRIX_STACK_DEPTH = 50;

struct MatrixStack {
  Matrix4 matrices[MATRIX_STACK_DEPTH];
  // Slot of the current matrix; -1 until the first use puts the identity there.
  int top = -1;
  // Told what the stack ignores: a push onto a full stack, a pop of its last
  // matrix, a rotation about no axis.
  MessageSink messages;
};

// One identity matrix, everything pushed before is dropped.
void ResetMatrixStack(MatrixStack& stack);
// Saves a copy of the current matrix; 1 on success, 0 when the stack is full.
int PushMatrix(MatrixStack& stack);
// Returns to the matrix saved last; 0 when there is none to return to.
int PopMatrix(MatrixStack& stack);
// Copies the current matrix into out (nothing happens when out is null).
void GetMatrix(MatrixStack& stack, float* out);
// current = m x current: the transformation given last acts on points first.
void MultMatrix(MatrixStack& stack, const Matrix4 m);
void Translate(MatrixStack& stack, const float t[3]);
void Scale(MatrixStack& stack, const float s[3]);
// r = angle in degrees, then the axis x, y, z; right-handed.
void Rotate(MatrixStack& stack, const float r[4]);

}  // namespace lumvera
