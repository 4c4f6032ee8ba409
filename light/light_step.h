// A step's light simulation over all its runs, and what each query group
// received: the queries of one object (the triangles of one polygon) follow
// each other with the same module and master, and their sums are kept in the
// group's first query.
#pragma once

#include <functional>

#include "light/step_answers.h"
#include "light/step_watch.h"
#include "lumvera/status.h"
#include "model/query.h"

namespace lumvera {

struct LightScene;

// The index after the group that starts at `head`.
int QueryGroupEnd(const QueryList& list, int head);

// Runs the scene's runs of the light model and leaves in each group's first
// query the sums over the runs of the group's values per spectrum sample, of
// their squares and, with several runs and samples, of the ratio of sample 0
// to sample 1 and its square. Fails when the tracing structure cannot be
// built, a walk fails or the caller stops the step.
// run_done, when given, is called after each run, while the queried primitives
// still hold that run's light.
Status RunLightStep(LightScene& scene, const std::function<void()>& run_done = nullptr);

// Takes one group's answer, in list order.
using AnswerTaker = std::function<void(const GroupAnswer& answer)>;

// One light step on a scene whose queries are made, as every door runs it:
// its runs under the watch (which tells its progress), then every group's
// answer at full precision to `take`, then the watch's last count. The
// caller sets the scene's seed, step, stop and balance before. Fails as
// RunLightStep does, before any answer is taken.
Status LightStep(LightScene& scene, StepWatch& watch, const AnswerTaker& take,
                 const std::function<void()>& run_done = nullptr);

}  // namespace lumvera
