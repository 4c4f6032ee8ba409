// Tests of the matrices and the matrix stack.
#include <gtest/gtest.h>

#include "geometry/matrix.h"
