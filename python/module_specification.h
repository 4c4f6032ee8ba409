// The light model as the module makes it: from keywords, a text or a file,
// refused whole (lumvera.LumveraValueError, with every line at fault) when a
// line would not be understood or would not light as it reads.
#pragma once

#include <pybind11/pybind11.h>

#include "lumvera/lumvera.h"

namespace lumvera {

// Specification(**directives): each keyword a directive's name; files it
// names are read from the working directory.
Specification SpecificationOfKeywords(const pybind11::kwargs& keywords);

// Specification.from_text(text, base_directory) and .from_file(path).
Specification SpecificationOfText(pybind11::handle text, pybind11::handle base_directory);
Specification SpecificationOfFile(pybind11::handle path);

}  // namespace lumvera
