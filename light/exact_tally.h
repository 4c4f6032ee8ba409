// Sums of light that neither stop growing nor depend on the order of their
// terms: 128-bit integers of a fixed quantum, a power of two chosen from the
// largest weight a ray can carry. Adding integers is exact, so any order of
// blocks, threads or ranks gives the same bits.
#pragma once

#include <cmath>
#include <cstdint>

namespace lumvera {

struct FieldSettings;
struct SkyTable;

// Signed by nature; added as unsigned, whose wrap-around is defined and, like
// every integer sum, the same in any order. Read back as signed.
__extension__ typedef unsigned __int128 TallyUnits;
__extension__ typedef __int128 SignedTallyUnits;

// The quantum is 2^(exponent - 64). With 2^exponent at least four times the
// largest weight, every deposit of a ray's weight is below 2^62 quanta, and a
// tally holds 2^63 rays' whole weight with room to spare.
struct TallyScale {
  int exponent;
  double to_units;    // 2^(64 - exponent)
  double from_units;  // 2^(exponent - 64)
};

TallyScale TallyScaleFor(double largest_weight);

// The largest weight a ray of the light model can carry: the source
// spectrum's intensities, the sky's values for rays from objects, and the
// roulette's weight of a survivor, 1/(1 - kill) times its threshold.
double LargestRayWeight(const FieldSettings& settings, const SkyTable& sky);

// The scale of a step under its light model.
TallyScale StepTallyScale(const FieldSettings& settings, const SkyTable& sky);

// An amount in quanta, truncated toward zero: exact for every amount of at
// least 2^(exponent - 41), within one quantum below it. Amounts beyond 2^125
// quanta (a light model whose materials multiply light without end) are held
// there; NaN counts as nothing.
TallyUnits LargeToUnits(double units);

inline TallyUnits ToUnits(float amount, const TallyScale& scale) {
  const double units = static_cast<double>(amount) * scale.to_units;
  // One conversion of a machine word for every amount of a ray's weight.
  if (std::fabs(units) < 9.2e18)
    return static_cast<TallyUnits>(static_cast<SignedTallyUnits>(static_cast<std::int64_t>(units)));
  return LargeToUnits(units);
}

// The tally's value, rounded to the nearest double.
double FromUnits(TallyUnits units, const TallyScale& scale);

// Whether a sum kept in floating point may stand for its exact tally: no
// increment was lost on it and it is within SUM_TOLERANCE of the exact sum.
// Past that the floating sum has saturated (it stops growing near 2^24
// increments of a float, and rounds every increment to a few units of its
// last place on the way there).
constexpr double SUM_TOLERANCE = 1e-4;
// A kept sum that is NaN stands: the light model made an amount that no
// tally can hold, and says so as it always did.
inline bool KeptSumHolds(double kept, double exact, bool lost) {
  if (std::isnan(kept)) return true;
  return !lost && std::fabs(kept - exact) <= SUM_TOLERANCE * std::fabs(exact);
}

// Adds an amount to a sum kept in floating point; true when the sum did not
// change although the amount was not 0: the increment was lost.
template <typename Real>
inline bool AddKept(Real& sum, Real amount) {
  const Real before = sum;
  sum += amount;
  return sum == before && amount != 0;
}

// The kept sum, or the tally's when the kept one saturated.
template <typename Real>
inline void SettleSum(Real& kept, TallyUnits exact, bool lost, const TallyScale& scale) {
  const double value = FromUnits(exact, scale);
  if (!KeptSumHolds(static_cast<double>(kept), value, lost)) kept = static_cast<Real>(value);
}

}  // namespace lumvera
