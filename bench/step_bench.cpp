// The time of whole steps of the real program: a master sends a canopy of
// random small leaves to Lumvera and reads back every leaf's answer, at two
// ray densities (the cost of the light should grow with the rays).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "comm/comm_master.h"

namespace lumvera {

namespace {

constexpr int LEAVES = 2000;

CommModule Module(const char* symbol, float value) {
  CommModule module{};
  std::snprintf(module.symbol, sizeof module.symbol, "%s", symbol);
  module.parameter_count = 1;
  module.parameters[0].value = value;
  module.parameters[0].is_set = 1;
  return module;
}

// One step: every leaf is E(0) followed by F with a triangle in its data
// block; returns the number of answers read.
int Step(MasterLink& link) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  CMBeginTransmission(link);
  TurtleState turtle{};
  for (int i = 0; i < LEAVES; ++i) {
    CommModule modules[2] = {Module("E", 0), Module("F", 1)};
    CMSendCommSymbol(link, 0, static_cast<std::uint32_t>(i), modules, &turtle);
    CMSendString(link, 0, "polygon\n");
    const float base[3] = {0.5f + 9 * unit(random), 0.5f + 3 * unit(random),
                           0.5f + 9 * unit(random)};
    for (int k = 0; k < 3; ++k) {
      char line[96];
      std::snprintf(line, sizeof line, "%g %g %g\n", base[0] + 0.3f * (unit(random) - 0.5f),
                    base[1] + 0.3f * (unit(random) - 0.5f), base[2] + 0.3f * (unit(random) - 0.5f));
      CMSendString(link, 0, line);
    }
  }
  CMEndTransmission(link, 0);
  int answers = 0;
  std::uint32_t id = 0;
  CommModule answer{};
  while (CMGetModule(link, 0, &id, &answer)) ++answers;
  return answers;
}

void BM_WholeStep(benchmark::State& state) {
  char pattern[] = "/tmp/lumvera-step-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(pattern);
  std::ofstream("spec.txt") << "domain size: 10x4x10\nposition: 0 0 0\ngrid size: 28x9x28\n"
                            << "seed: 1\nray density: " << state.range(0) << "\n";
  std::ofstream("field.e") << "executable: " << LUMVERA_BINARY_DIR << "/bin/Lumvera spec.txt\n"
                           << "communication type: files\ninterpreted modules: F\n";
  MasterLink link;
  if (CMAddProcess(link, "field.e") != 0) {
    state.SkipWithError("Lumvera did not start");
  } else {
    for (auto _ : state) {
      if (Step(link) != LEAVES) state.SkipWithError("answers missing");
    }
    state.counters["ray_density"] = static_cast<double>(state.range(0));
  }
  CMTerminateFields(link);
  CMCloseFields(link);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(pattern);
}

BENCHMARK(BM_WholeStep)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace lumvera
