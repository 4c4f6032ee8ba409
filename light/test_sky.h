// Test helper: a sky table of n columns and 2 rows whose last row holds the
// given cumulative weights, for tests of what is drawn from a table.
#pragma once

#include <vector>

#include "light/sky.h"

namespace lumvera {

struct TestSky {
  std::vector<SkySample> samples;
  SkyTable table{};
  explicit TestSky(const std::vector<float>& last_row) {
    const int n = static_cast<int>(last_row.size());
    for (int i = 0; i < n; ++i) samples.push_back({0, 1});
    for (int i = 0; i < n; ++i) samples.push_back({last_row[i], 1});
    table = {n, 2, samples.data(), false, false};
  }
};

}  // namespace lumvera
