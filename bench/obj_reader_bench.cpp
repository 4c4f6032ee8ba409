// Reading an OBJ scene of 100 000 square leaves held in memory, each its own object,
// spelt as bench/run_in_process.py writes its canopies.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "tools/scene_input/obj_reader.h"

namespace lumvera {

namespace {

constexpr int LEAVES = 100000;

// Built once, outside the timed loop, so only parsing is measured.
std::string LeafCanopy() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double half_side = 0.01;
  std::string text;
  char line[128];
  for (int i = 0; i < LEAVES; ++i) {
    const double centre[3] = {-0.98 + 1.96 * unit(random), 0.05 + 0.9 * unit(random),
                              -0.98 + 1.96 * unit(random)};
    // Tilt up to 0.6 radians from level; the turn runs about a full circle.
    const double tilt = 0.6 * unit(random), turn = 6.283 * unit(random);
    // u and v are perpendicular and both of length half_side, so every leaf is a square of side
    // 0.02.
    const double u[3] = {std::cos(turn) * half_side, 0.0, std::sin(turn) * half_side};
    const double v[3] = {-std::sin(turn) * std::cos(tilt) * half_side, std::sin(tilt) * half_side,
                         std::cos(turn) * std::cos(tilt) * half_side};
    text += "o leaf" + std::to_string(i) + "\n";
    // The corners go round the square in order, so the face's outline never crosses itself.
    for (const auto& [su, sv] : {std::pair{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}) {
      double p[3];
      for (int k = 0; k < 3; ++k) p[k] = centre[k] + su * u[k] + sv * v[k];
      std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", p[0], p[1], p[2]);
      text += line;
    }
    // Negative indices count back from the last vertex written, so -4..-1 are this leaf's four
    // corners whatever i is.
    text += "f -4 -3 -2 -1\n";
  }
  return text;
}

void BM_ReadObj(benchmark::State& state) {
  const std::string text = LeafCanopy();
  for (auto _ : state) {
    // A fresh stream and scene each iteration, so every read starts from empty.
    std::istringstream in(text);
    ObjScene scene;
    std::string error;
    if (!ReadObj(in, scene, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(scene.vertices.data());
  }
  // Throughput is reported as bytes of OBJ text read per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadObj)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace lumvera
