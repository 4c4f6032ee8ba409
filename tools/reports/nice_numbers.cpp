// Tick steps and labels.
#include "tools/reports/nice_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumvera {

double RoundDown125(double value) {
  if (!(value > 0) || !std::isfinite(value)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  const double mantissa = value / power;
  // A little slack, so that 0.3 / 0.1 = 2.9999... still counts as 3.
  if (mantissa >= 5 * (1 - 1e-9)) return 5 * power;
  if (mantissa >= 2 * (1 - 1e-9)) return 2 * power;
  return power;
}

namespace {

// The next of 1, 2, 5, 10, 20, ... above a value of that kind.
double NextUp125(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double mantissa = step / power;
  return (mantissa < 1.5 ? 2 : mantissa < 3.5 ? 5 : 10) * power;
}

}  // namespace

Ticks MakeTicks(double low, double high, int wanted, bool fixed_ends) {
  Ticks ticks;
  if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0;
  if (high < low) std::swap(low, high);
  if (high - low <= 1e-12 * std::max(1.0, std::fabs(high))) {
    // One value: a scale around it, which stays non-negative for non-negative data.
    const double half = low != 0 ? RoundDown125(std::fabs(low)) / 2 : 0.5;
    const bool non_negative = low >= 0;
    low -= half;
    high += half;
    if (non_negative && low < 0) low = 0;
  }
  ticks.step = RoundDown125((high - low) / std::max(1, wanted));
  // Avoid one step too many: at most wanted + 1 ticks.
  while ((high - low) / ticks.step > wanted + 1.5) ticks.step = NextUp125(ticks.step);
  const double step = ticks.step;
  if (fixed_ends) {
    ticks.low = low;
    ticks.high = high;
  } else {
    ticks.low = std::floor(low / step + 1e-9) * step;
    ticks.high = std::ceil(high / step - 1e-9) * step;
  }
  const double first = std::ceil(ticks.low / step - 1e-9);
  const double last = std::floor(ticks.high / step + 1e-9);
  for (double k = first; k <= last; ++k) ticks.values.push_back(k * step);
  ticks.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  return ticks;
}

std::string TickLabel(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 12), value);
  std::string label = text;
  // 1 rather than 1.0 next to 0.8: no trailing zeros.
  if (label.find('.') != std::string::npos) {
    while (label.back() == '0') label.pop_back();
    if (label.back() == '.') label.pop_back();
  }
  if (label == "-0") label = "0";
  return label;
}

}  // namespace lumvera
