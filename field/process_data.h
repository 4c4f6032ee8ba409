// The main loop of the field process: one pass per simulation step.
#pragma once

#include "field/progress_report.h"
#include "lumvera/status.h"

namespace lumvera {

struct FieldLink;
struct LightScene;

// Rebuilds the scene (while objects are removed), collects the step's
// modules, answers them and closes the transmission; returns when the master
// has finished, or at once when memory runs out or the light simulation fails.
Status ProcessData(LightScene& scene, FieldLink& link, const FieldProgress& progress = {});

}  // namespace lumvera
