// Placeholder answers until the light transport fills this in: every query
// group is answered with zeros. Nothing here simulates light.
#include "field/answer_queries.h"

#include "comm/communication.h"
#include "field/query_list.h"
#include "geometry/grid.h"
#include "model/settings.h"

void AnswerQueries(Grid& grid) {
  (void)grid;
  const Query* queries = query_list.queries;
  int i = 0;
  while (i < query_list.count) {
    const Query& head = queries[i];
    CommModule answer = {};
    answer.parameter_count = head.parameter_count;
    for (int k = 0; k < field_settings.spectrum_samples && k < head.parameter_count; ++k) {
      answer.parameters[k].value = 0.0f;
      answer.parameters[k].is_set = 1;
    }
    AnswerCommModule(head.master, static_cast<std::uint32_t>(head.module_id), &answer);
    // The triangles of one polygon share one answer.
    do {
      ++i;
    } while (i < query_list.count && queries[i].module_id == head.module_id &&
             queries[i].master == head.master);
  }
}
