// What came back for one organ of a scene: its answer's slots, as a master reads them
// from the field (in-process: as the field would send them). The field driver and the
// in-process run fill it; the reports and a run at a place read it.
#pragma once

#include "light/step_answers.h"

namespace lumvera {

struct OrganAnswer {
  bool answered = false;
  AnswerSlots slots{};
};

}  // namespace lumvera
