// The part of a triangle's area that lies between two heights: how a leaf that spans
// several layers of a canopy shares its area among them.
#pragma once

namespace lumvera {

// The area of the triangle (corners as x, y, z; y is up) with low <= y < high. A
// triangle at one height lies in the slab whose half-open range holds it, so that a
// level leaf on a boundary counts once; -infinity and +infinity are allowed as bounds.
double TriangleAreaBetween(const double corners[3][3], double low, double high);

}  // namespace lumvera
