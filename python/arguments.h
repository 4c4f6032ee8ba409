// Python arguments as the engine's values. A wrong type raises
// lumvera.LumveraTypeError with the argument's name, rather than the list of
// signatures pybind11 would print; a value the engine cannot take raises
// lumvera.LumveraValueError.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "lumvera/lumvera.h"

namespace lumvera {

// The name of a value's type, for the messages.
std::string TypeName(pybind11::handle value);

// A str, as UTF-8.
std::string TextArgument(pybind11::handle value, const std::string& name);

// A str or bytes.
bool IsText(pybind11::handle value);

// A str, bytes or os.PathLike, in the file system's encoding.
std::string PathArgument(pybind11::handle value, const std::string& name);
bool IsPath(pybind11::handle value);

// A whole number (an int or anything with __index__, not a bool or a float)
// from low to high; `range` says which in the message ("from low to high"
// when not given).
long long WholeArgument(pybind11::handle value, const std::string& name, long long low,
                        long long high, const std::string& range = "");

// A real number: an int or a float, or anything with __float__.
double NumberArgument(pybind11::handle value, const std::string& name);

// An array of numbers of any dtype numpy reads as numbers; shape says what
// is wanted in the message ("an (n, 3) array").
pybind11::array NumberArray(pybind11::handle value, const std::string& name,
                            const std::string& shape);

// A lumvera.Specification.
const Specification& SpecificationArgument(pybind11::handle value, const std::string& name);

}  // namespace lumvera
