// How far a step's light simulation has come, told to a master that asked for it
// with the "-progress" switch: lines "Lumvera - progress: DONE of TOTAL rays." on the
// standard error stream. A master that does not ask sees Lumvera as it always was.
#pragma once

#include <cstdint>

namespace lumvera {

struct LightScene;

constexpr const char* PROGRESS_SWITCH = "-progress";
// Seconds between two reports of a step; its last report is always printed.
constexpr double PROGRESS_INTERVAL_SECONDS = 0.25;

// Takes the switch off the front of the arguments that the link's switches left
// (argv[1]); true when it was there.
bool TakeProgressSwitch(int& argc, char** argv);

// Turns the reports on (interval in seconds; 0 reports every ray count the shooting
// loops tell) or off.
void EnableProgressReports(LightScene& scene, double interval_seconds);
void DisableProgressReports(LightScene& scene);

// Around a step's light simulation: the total is estimated from the passes the step
// will shoot (per run, per spectrum sample unless one ray carries them all, and per
// query in the rays-from-objects mode); the last report gives the rays shot.
void BeginStepProgress(const LightScene& scene, int query_count);
void EndStepProgress(const LightScene& scene);

}  // namespace lumvera
