// The progress of a step as a bar on a terminal or as plain lines.
#include "tools/field_driver/progress_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/support/run_say.h"

namespace lumvera {

namespace {

// The bar is always this many characters between its brackets, '#' for done and '.' for the rest.
constexpr int BAR_WIDTH = 24;
// Erases from the cursor to the end of the line.
constexpr const char* ERASE_LINE_END = "\033[K";

std::string RaysText(std::uint64_t done, std::uint64_t total) {
  return std::to_string(done) + " of " + std::to_string(total) + " rays";
}

int Percent(std::uint64_t done, std::uint64_t total) {
  // A total of 0 reads as 100%, and `done` beyond `total` is capped there.
  if (total == 0) return 100;
  return done >= total ? 100 : static_cast<int>(done * 100 / total);
}

// ", about 12 s left" once the rate can be told from two reports.
std::string TimeLeft(const ProgressDisplay& display, std::uint64_t done, std::uint64_t total,
                     double now) {
  // The rate is measured from the step's first report to now. For example, 1000 rays at 100.5 and
  // 5000 at 102.5 give 2000 rays/s; the 5000 rays left take 2.5 s, shown as "3 s".
  if (done >= total || done <= display.first_done || now <= display.first_time) return "";
  const double rate = (done - display.first_done) / (now - display.first_time);
  return ", about " + DurationText((total - done) / rate) + " left";
}

}  // namespace

void BeginProgressStep(ProgressDisplay& display, int step, double now) {
  // Only the settings survive the reset; the bar, the first report and the line times all start
  // afresh for each step.
  const ProgressSettings settings = display.settings;
  display = ProgressDisplay{};
  display.settings = settings;
  display.step = step;
  display.step_start = now;
}

std::string HearProgress(ProgressDisplay& display, std::uint64_t done, std::uint64_t total,
                         double now) {
  // The first report sets the baseline for the rate even when it falls within the delay and shows
  // nothing.
  if (!display.heard) {
    display.heard = true;
    display.first_time = now;
    display.first_done = done;
  }
  if (now - display.step_start < display.settings.delay_seconds) return "";
  const std::string head = std::string(RUN_PROGRAM_NAME) + ": " + display.settings.label + "step " +
                           std::to_string(display.step) + ": ";
  const int percent = Percent(done, total);
  const std::string left = TimeLeft(display, done, total, now);
  if (display.settings.terminal) {
    // For example, 25% gives 25 * 24 / 100 = 6 '#'.
    const int filled = percent * BAR_WIDTH / 100;
    display.bar = head + "[" + std::string(filled, '#') + std::string(BAR_WIDTH - filled, '.') +
                  "] " + std::to_string(percent) + "% " + RaysText(done, total) + left;
    display.bar_shown = true;
    // The carriage return draws over the old bar, and the erase removes any leftover of a longer
    // one.
    return "\r" + display.bar + ERASE_LINE_END;
  }
  // The interval applies only to plain lines; the first line of a step shows as soon as the delay
  // has passed.
  if (display.line_written && now - display.last_line_time < display.settings.line_interval_seconds)
    return "";
  display.line_written = true;
  display.last_line_time = now;
  return head + RaysText(done, total) + " (" + std::to_string(percent) + "%)" + left + "\n";
}

std::string ClearProgress(ProgressDisplay& display) {
  if (!display.bar_shown) return "";
  display.bar_shown = false;
  return std::string("\r") + ERASE_LINE_END;
}

std::string RedrawProgress(ProgressDisplay& display) {
  // A bar is put back only if one has been drawn and ClearProgress has taken it off.
  if (display.bar.empty() || display.bar_shown) return "";
  display.bar_shown = true;
  return "\r" + display.bar + ERASE_LINE_END;
}

std::string MomentProgressText(std::size_t moment, std::size_t moments, std::size_t fields_done,
                               std::size_t fields_total, double elapsed_seconds) {
  std::string text = "moment " + std::to_string(moment) + " of " + std::to_string(moments);
  // There is no estimate before the first field, after the last one, or with elapsed time not
  // above 0 (NaN included). For example, 10 of 40 fields in 20 s gives 2 s each, so the 30 left
  // take about 60 s, shown as "1 min 0 s".
  if (fields_done == 0 || fields_done >= fields_total || !(elapsed_seconds > 0)) return text;
  const double left = elapsed_seconds / fields_done * (fields_total - fields_done);
  return text + ", about " + DurationText(left) + " left";
}

std::string DurationText(double seconds) {
  // Negative values count as 0 and the rest round to whole seconds; from an hour up the seconds
  // are dropped, so 7830 gives "2 h 10 min".
  const long whole = std::lround(std::max(seconds, 0.0));
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

}  // namespace lumvera
