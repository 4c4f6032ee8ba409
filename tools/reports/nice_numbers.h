// Round numbers a reader takes in at a glance: tick steps and lengths of 1, 2 or 5
// times a power of ten, and labels with no more decimals than the step needs.
#pragma once

#include <string>
#include <vector>

namespace lumvera {

struct Ticks {
  double low = 0;  // the scale's ends, on multiples of step unless fixed by the user
  double high = 1;
  double step = 1;
  std::vector<double> values;  // the multiples of step from low to high
  int decimals = 0;            // enough to tell neighbouring ticks apart
};

// The largest 1, 2 or 5 times a power of ten not above value (value > 0).
double RoundDown125(double value);

// Ticks for values from low to high, about `wanted` of them. With fixed_ends the
// scale keeps low and high; otherwise they widen to the steps around them.
Ticks MakeTicks(double low, double high, int wanted, bool fixed_ends);

// value with at most the given number of decimals, without trailing zeros; never "-0".
std::string TickLabel(double value, int decimals);

}  // namespace lumvera
