// Answering the queries of a step: the light simulation and the answers sent
// back to the masters, six significant digits on the wire.
#pragma once

#include "field/progress_report.h"
#include "lumvera/status.h"

namespace lumvera {

struct FieldLink;
struct LightScene;

// Runs the step's light simulation and answers every query group, telling the
// step's progress when the master asked for it. Fails as the light simulation
// does, before any answer is sent.
Status AnswerQueries(LightScene& scene, FieldLink& link, const FieldProgress& progress = {});

}  // namespace lumvera
