// The private working directory of a run and the fields started in it, one after another:
// each reads its own copy of the user's specification file with the run's lines added.
#pragma once

#include <string>
#include <vector>

#include "specification/light_specification.h"
#include "tools/field_driver/field_error_stream.h"
#include "tools/field_driver/field_session.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"

namespace lumvera {

struct FieldRun {
  std::string user_directory;  // where the user started us; file names are relative to it
  std::string directory;       // the private one
};

// Makes the private directory and its environment file for the field program at lumvera,
// started through the MPI launcher when one is named.
// False with a message.
bool OpenFieldRun(const std::string& lumvera, const std::string& launcher, bool progress,
                  FieldRun& run, std::string& error);

// What the command line asks of every field (and of every step lit in-process).
struct FieldJobSettings {
  std::string specification_path;  // the user's specification file
  int steps = 1;
  int timeout_seconds = 0;       // per step; 0 waits as long as the field works
  double progress_seconds = -1;  // --progress; below 0 the defaults
  bool quiet = false;
};

// One field: what it lights and how it is shown.
struct FieldJob {
  FieldJobSettings settings;
  const LightSpecification* spec = nullptr;  // the specification file as lumvera-run read it
  const ObjScene* scene = nullptr;
  const std::vector<Organ>* organs = nullptr;
  std::string appended;  // lines added to the copy of the specification file
  std::string label;     // names the field before its steps ("sun: "), "" for the only one
};

// What the standard error stream of a field (or of the library, in-process) passes
// on, and how a step's progress shows; label names the field before its steps.
FieldStreamSettings StreamSettings(const FieldJobSettings& job, const FieldSettings& field,
                                   const std::string& label);

// Copies the specification file with the job's lines into the private directory, starts the
// field there and runs the steps; answers get each organ's last answer. False with a message.
bool RunField(const FieldRun& run, const FieldJob& job, std::vector<OrganAnswer>& answers,
              std::string& error);

// Removes the private directory, or keeps it and says where it is.
void CloseFieldRun(const FieldRun& run, bool keep);

}  // namespace lumvera
