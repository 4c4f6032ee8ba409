// How far a step's light simulation has come, told to a master that asked for it
// with the "-progress" switch: lines "Lumvera - progress: DONE of TOTAL rays." on the
// standard error stream. A master that does not ask sees Lumvera as it always was.
#pragma once

#include "light/step_watch.h"
#include "lumvera/message.h"

namespace lumvera {

constexpr const char* PROGRESS_SWITCH = "-progress";
// Seconds between two reports of a step; its last report is always printed.
constexpr double PROGRESS_INTERVAL_SECONDS = 0.25;

// Whether the master asked for reports, and how often (0 reports every ray
// count the shooting passes tell).
struct FieldProgress {
  bool on = false;
  double seconds = PROGRESS_INTERVAL_SECONDS;
};

// Takes the switch off the front of the arguments that the link's switches left
// (argv[1]); true when it was there.
bool TakeProgressSwitch(int& argc, char** argv);

// Sets the watch of a step to tell its progress as the field's reports, to
// the messages, when the master asked for them. The total is estimated from
// the passes the step will shoot (per run, per spectrum sample unless one ray
// carries them all, and per query in the rays-from-objects mode); the last
// report gives the rays shot.
void WatchFieldProgress(const FieldProgress& progress, const MessageSink& messages,
                        StepWatch& watch);

}  // namespace lumvera
