// What lumvera-run shows of a step's progress: on a terminal one line redrawn in
// place (a bar, rays done and in all, the time left) once the step has run a while;
// elsewhere a plain line now and then. The caller gives the times, so tests need no
// clock, and writes the texts these functions return.
#pragma once

#include <cstdint>
#include <string>

namespace lumvera {

struct ProgressSettings {
  bool terminal = false;
  double delay_seconds = 2;          // a step shows progress once it has run this long
  double line_interval_seconds = 5;  // plain lines: at most one per this many seconds
  std::string label;  // names the field before its steps ("sun: "), "" when there is one
};

struct ProgressDisplay {
  ProgressSettings settings;
  int step = 1;
  double step_start = 0;
  bool heard = false;  // a report of this step came
  double first_time = 0;
  std::uint64_t first_done = 0;
  bool line_written = false;  // a plain line of this step was written
  double last_line_time = 0;
  std::string bar;         // the last bar drawn on the terminal, "" when none
  bool bar_shown = false;  // it stands on the terminal now
};

// A step begins at `now` (seconds on any steady clock).
void BeginProgressStep(ProgressDisplay& display, int step, double now);

// The field reported rays done of total at `now`: the text to write, often "".
std::string HearProgress(ProgressDisplay& display, std::uint64_t done, std::uint64_t total,
                         double now);

// Before a line of text is written: takes the bar off the terminal ("" when none).
std::string ClearProgress(ProgressDisplay& display);

// After that line: puts the bar back.
std::string RedrawProgress(ProgressDisplay& display);

// The progress of a run over many moments: "moment 9 of 31, about 40 s left", the time
// left from the fields run so far (fields_done of fields_total in elapsed seconds); without
// the estimate until a field has run.
std::string MomentProgressText(std::size_t moment, std::size_t moments, std::size_t fields_done,
                               std::size_t fields_total, double elapsed_seconds);

// "12 s", "3 min 5 s", "2 h 10 min".
std::string DurationText(double seconds);

}  // namespace lumvera
