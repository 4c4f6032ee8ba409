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
#include "tools/lumvera_run/field_run.h"
#include "tools/lumvera_run/site_run.h"

struct LibraryRun {
  std::unique_ptr<lumvera::Scene> scene;
  int answer_parameters = 1;
  int runs = 1;
};

// Reads the specification file with the job's lines as the field would read its copy
// (file names stay relative to the current directory) and makes the scene of the
// organs. False with a message.
bool OpenLibraryRun(const FieldJob& job, LibraryRun& run, std::string& error);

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
