// Answering the queries of a step: the light simulation and the answers sent
// back to the masters.
#pragma once

#include "lumvera/status.h"

namespace lumvera {

struct FieldLink;
struct LightScene;

// Runs the step's light simulation and answers every query group. Fails as
// the light simulation does, before any answer is sent.
Status AnswerQueries(LightScene& scene, FieldLink& link);

}  // namespace lumvera
