// The primitives a master's modules stand for: the triangle or rhombus of a
// 'T' or 'P' module at the turtle, and the triangles of a data block.
#pragma once

#include "comm/comm_module.h"
#include "geometry/matrix.h"
#include "lumvera/status.h"

namespace lumvera {

struct LightScene;
struct Primitive;

// Rows: up, heading, heading x up, position; places a module's primitive.
void TurtleMatrix(const TurtleState& turtle, Matrix4 out);

// The triangle ('T') or rhombus ('P') that the module stands for at the
// turtle, stored in the scene's field_primitives and entered into its grid
// (*prim); null for any other symbol, fewer than two parameters or a zero size
// (top and bottom are then left alone). top and bottom get the zero-based
// material numbers of the third and fourth parameters, -1 when absent.
// Fails, storing nothing, when memory runs out.
Status AddModulePrimitive(LightScene& scene, const TurtleState& turtle, const CommModule& module,
                          Primitive** prim, int* top, int* bottom);

// A triangle given by nine world coordinates, stored and entered as above.
// top and bottom get the zero-based material numbers from parameters k and
// k + 1 of the following module, -1 when absent.
Status AddTriangleByVertices(LightScene& scene, const float vertices[9],
                             const CommModule& following, int k, Primitive** prim, int* top,
                             int* bottom);

}  // namespace lumvera
