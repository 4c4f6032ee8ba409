// The shares of the light that entered a canopy's domain.
#include "tools/reports/light_shares.h"

#include <cstdio>

namespace lumvera {

LightShares SharesOfStep(const lumvera::LightResult& result, int ground) {
  LightShares shares;
  if (result.entered_light.empty()) return shares;
  shares.known = true;
  shares.has_ground = ground >= 0;
  const std::size_t n = static_cast<std::size_t>(result.samples);
  for (std::size_t k = 0; k < n; ++k) {
    shares.entered += result.entered_light[k];
    shares.escaped += result.escaped_up_light[k];
  }
  for (std::size_t o = 0; o < result.organ_names.size(); ++o) {
    double absorbed = 0;
    for (std::size_t k = 0; k < n; ++k) absorbed += result.organ_light[o * n + k];
    // An organ without an answer absorbed nothing the table could show.
    if (absorbed != absorbed) continue;
    (static_cast<int>(o) == ground ? shares.ground : shares.canopy) += absorbed;
  }
  return shares;
}

void AddShares(LightShares& sum, const LightShares& step, double worth) {
  if (!step.known) return;
  sum.known = true;
  sum.has_ground = sum.has_ground || step.has_ground;
  sum.entered += worth * step.entered;
  sum.canopy += worth * step.canopy;
  sum.ground += worth * step.ground;
  sum.escaped += worth * step.escaped;
}

std::string SharesLine(const LightShares& shares) {
  if (!shares.known || !(shares.entered > 0)) return "";
  const double to_percent = 100 / shares.entered;
  char text[200];
  if (shares.has_ground) {
    std::snprintf(text, sizeof text,
                  "of the light entering the domain, the canopy absorbed %.3g %%, the ground "
                  "%.3g %% and %.3g %% escaped upward (the canopy's reflectance)",
                  shares.canopy * to_percent, shares.ground * to_percent,
                  shares.escaped * to_percent);
  } else {
    std::snprintf(text, sizeof text,
                  "of the light entering the domain, the canopy absorbed %.3g %% and %.3g %% "
                  "escaped upward (the canopy's reflectance)",
                  shares.canopy * to_percent, shares.escaped * to_percent);
  }
  std::string line = text;
  // Light that is neither absorbed nor sent up: through to the bottom or out at the
  // sides of a domain that is not periodic, or ended by the depth limit.
  const double rest = 100 - (shares.canopy + shares.ground + shares.escaped) * to_percent;
  if (rest >= 0.05) {
    std::snprintf(text, sizeof text,
                  "; %.3g %% left otherwise (through the bottom or the sides, or at the depth "
                  "limit)",
                  rest);
    line += text;
  }
  return line;
}

}  // namespace lumvera
