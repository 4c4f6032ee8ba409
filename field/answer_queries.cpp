// Answering the queries of a step: the runs of the light simulation, the
// light each query group received, and the answers sent back to the masters.
#include "field/answer_queries.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "comm/communication.h"
#include "field/query_list.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/ray_blocks.h"
#include "light/shoot_from_above.h"
#include "light/shoot_from_query.h"
#include "light/shoot_from_sources.h"
#include "light/shoot_tally.h"
#include "model/message.h"
#include "model/settings.h"

namespace {

// The index after the group that starts at `head`: the queries of one
// polygon follow each other with the same module and master.
int GroupEnd(const QueryList& list, int head) {
  int i = head + 1;
  while (i < list.count && list.queries[i].module_id == list.queries[head].module_id &&
         list.queries[i].master == list.queries[head].master) {
    ++i;
  }
  return i;
}

void ResetSums(QueryList& list, int n) {
  for (int i = 0; i < list.count; ++i) {
    Query& query = list.queries[i];
    query.ratio_sum = 0;
    query.ratio_sum_sq = 0;
    for (int k = 0; k < n; ++k) {
      query.sum[k] = 0;
      query.sum_sq[k] = 0;
    }
  }
}

void ResetQueriedPrimitives(QueryList& list, int n) {
  for (int i = 0; i < list.count; ++i) {
    Primitive* prim = list.queries[i].primitive;
    if (prim == nullptr) continue;
    for (int k = 0; k < n; ++k) prim->intensity[k] = 0.0f;
  }
}

// One query's values in this run, per spectrum sample.
void QueryValues(Grid& grid, Query& query, int n, float aux[MAX_SPECTRUM_SAMPLES]) {
  const FieldSettings& settings = field_settings;
  for (int k = 0; k < MAX_SPECTRUM_SAMPLES; ++k) aux[k] = 0.0f;
  if (settings.rays_from_objects) {
    CommModule scratch = {};
    ShootFromQuery(grid, query, scratch);
    for (int k = 0; k < n; ++k) aux[k] = scratch.parameters[k].value;
    return;
  }
  // Without a positive density no ray was shot and nothing was received.
  if (query.primitive == nullptr || !(settings.ray_density > 0)) return;
  for (int k = 0; k < n; ++k) aux[k] = query.primitive->intensity[k] / settings.ray_density;
}

// Every query's values in this run, MAX_SPECTRUM_SAMPLES per query, in list
// order. Rays from objects in blocks are shot for all queries at once.
void RunValues(Grid& grid, QueryList& list, int n, std::vector<float>& values) {
  values.assign(static_cast<std::size_t>(list.count) * MAX_SPECTRUM_SAMPLES, 0.0f);
  if (field_settings.rays_from_objects && RaysInBlocks()) {
    std::vector<CommModule> answers(static_cast<std::size_t>(list.count));
    ShootFromQueries(grid, list.queries, list.count, answers.data());
    for (int i = 0; i < list.count; ++i) {
      for (int k = 0; k < n; ++k)
        values[i * MAX_SPECTRUM_SAMPLES + k] = answers[i].parameters[k].value;
    }
    return;
  }
  for (int i = 0; i < list.count; ++i) {
    QueryValues(grid, list.queries[i], n,
                &values[static_cast<std::size_t>(i) * MAX_SPECTRUM_SAMPLES]);
  }
}

// Adds this run's values of every group to its head. A group is one object
// (the triangles of one polygon), so the ratio and the squares are taken of
// the group's totals: summing the members' own ratios would give an object
// of n triangles n times its ratio, and its deviation would not be its own.
void CollectRun(Grid& grid, QueryList& list, int n, int runs) {
  std::vector<float> values;
  RunValues(grid, list, n, values);
  int head = 0;
  while (head < list.count) {
    const int end = GroupEnd(list, head);
    double total[MAX_SPECTRUM_SAMPLES] = {};
    for (int i = head; i < end; ++i) {
      for (int k = 0; k < n; ++k)
        total[k] += values[static_cast<std::size_t>(i) * MAX_SPECTRUM_SAMPLES + k];
    }
    Query& sums = list.queries[head];
    for (int k = 0; k < n; ++k) {
      sums.sum[k] += total[k];
      sums.sum_sq[k] += total[k] * total[k];
    }
    if (runs > 1 && n > 1 && total[1] > 0) {
      const double ratio = total[0] / total[1];
      sums.ratio_sum += ratio;
      sums.ratio_sum_sq += ratio * ratio;
    }
    head = end;
  }
}

// The mean and standard deviation of `sum` and `sum_sq` over `runs`, put
// into slots `slot` and `slot` + 1; the sums become the means.
void SetMeanAndDeviation(double& sum, double& sum_sq, int runs, CommModule& answer, int slot) {
  sum /= runs;
  sum_sq /= runs;
  answer.parameters[slot].value = static_cast<float>(sum);
  answer.parameters[slot].is_set = 1;
  answer.parameters[slot + 1].value = static_cast<float>(std::sqrt(std::fabs(sum_sq - sum * sum)));
  answer.parameters[slot + 1].is_set = 1;
}

void AnswerOneRun(const Query& head, int index, int n) {
  CommModule answer = {};
  for (int k = 0; k < n; ++k) {
    answer.parameters[k].value = static_cast<float>(head.sum[k]);
    answer.parameters[k].is_set = 1;
  }
  answer.parameter_count = head.parameter_count;
  if (field_settings.verbose) {
    LumveraMessage("intensity reaching primitive %d is %g\n", index,
                   static_cast<double>(answer.parameters[0].value));
  }
  AnswerCommModule(head.master, static_cast<std::uint32_t>(head.module_id), &answer);
}

// Several runs: the ratio of sample 0 to sample 1 first, then each sample's
// mean and deviation when the module has room for all of them.
void AnswerSeveralRuns(Query& head, int n, int runs) {
  if (head.parameter_count < 2) return;
  CommModule answer = {};
  answer.parameter_count = head.parameter_count;
  SetMeanAndDeviation(head.ratio_sum, head.ratio_sum_sq, runs, answer, 0);
  if (head.parameter_count >= 2 * n + 2) {
    for (int k = 0; k < n; ++k)
      SetMeanAndDeviation(head.sum[k], head.sum_sq[k], runs, answer, 2 + 2 * k);
  }
  AnswerCommModule(head.master, static_cast<std::uint32_t>(head.module_id), &answer);
}

}  // namespace

void AnswerQueries(Grid& grid) {
  const FieldSettings& settings = field_settings;
  QueryList& list = query_list;
  const int n = SpectrumSampleCount();
  const int runs = settings.number_of_runs < 1 ? 1 : settings.number_of_runs;

  ResetSums(list, n);
  for (int run = 0; run < runs; ++run) {
    current_run.run = static_cast<std::uint32_t>(run);
    ResetQueriedPrimitives(list, n);
    if (!settings.rays_from_objects) {
      if (settings.sky_loaded || settings.light_source_count > 0) {
        ShootFromSources(grid);
      } else {
        ShootFromAbove(grid);
      }
    }
    if (settings.verbose) LumveraMessage("starting answering %d querie(s).\n", list.count);
    CollectRun(grid, list, n, runs);
  }

  int head = 0;
  while (head < list.count) {
    if (runs == 1) {
      AnswerOneRun(list.queries[head], head, n);
    } else if (n > 0) {
      AnswerSeveralRuns(list.queries[head], n, runs);
    }
    head = GroupEnd(list, head);
  }
}
