// The canopy lit in-process by the light library, as a field would light it: one
// scene of the run's organs under the specification file with the run's lines, built
// at its first step and lit again at every step and under every light of a day. Its
// steps are shown, and its messages passed on, as a field's are.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lumvera/lumvera.h"
#include "tools/field_driver/field_error_stream.h"
#include "tools/field_driver/field_run.h"
#include "tools/reports/light_shares.h"
#include "tools/site/site_run.h"

namespace lumvera {

// What a step lit in-process tells besides the answers, which no field sends.
struct StepBalance {
  LightShares shares;          // where the light that entered the domain went
  std::vector<double> sunlit;  // per organ, under a beam; empty otherwise
};

struct LibraryRun {
  std::unique_ptr<lumvera::Scene> scene;
  int answer_parameters = 1;
  int runs = 1;
  int ground_organ = -1;  // the organ --ground laid, -1 for none
  StepBalance last;       // of the last step lit
  // At a place: each field's, by its index in the plan.
  std::vector<StepBalance> sessions;
  // The message filter of the steps running now; null between them.
  FieldErrorStream* listener = nullptr;
};

// Reads the specification file with the job's lines as the field would read its copy
// (file names stay relative to the current directory) and makes the scene of the
// organs; ground_organ names the organ --ground laid (-1 for none). False with a message.
bool OpenLibraryRun(const FieldJob& job, int ground_organ, LibraryRun& run, std::string& error);

// What a field of a run at a place gets in its own lines: a seed and a light.
struct LibraryLight {
  std::optional<std::int32_t> seed;
  std::optional<lumvera::SceneLight> light;
};

// Runs the job's steps (--steps) as a new field would: seeded at the first, each later
// one going on with its streams. answers get each organ's answer of the last step.
// False with a message, or with none when a signal stopped the run.
bool RunLibrary(LibraryRun& run, const FieldJob& job, const LibraryLight& light,
                std::vector<OrganAnswer>& answers, std::string& error);

// The fields of a run at a place lit on the one scene of run, each with its own seed and
// light as a field of its own gets them in its lines: the sun as a light source, or the
// sky of its table.
SessionLighter LibrarySessions(LibraryRun& run, const FieldJob& base);

}  // namespace lumvera
