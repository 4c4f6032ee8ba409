// The times a Python user gives the sun functions: a str, a datetime.datetime
// or a numpy.datetime64, or a sequence or array of them (anything with
// to_numpy(), such as a pandas column, counts as its array), as UTC instants.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "tools/sun/civil_time.h"

namespace lumvera {

struct SunTimes {
  std::vector<Instant> instants;
  bool scalar = true;                    // one time given, not a sequence
  std::vector<pybind11::ssize_t> shape;  // of the answers, when a sequence
};

// A str without a zone and a numpy.datetime64 are in tz (UTC when tz is
// None), a naive datetime needs tz, an aware datetime is in its own offset.
SunTimes SunTimesArgument(pybind11::handle value, pybind11::handle tz, const std::string& name);

}  // namespace lumvera
