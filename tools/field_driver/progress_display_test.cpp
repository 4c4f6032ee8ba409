// What a step's progress looks like: nothing in a short step, then plain lines now and
// then or a bar redrawn in place, with the time left from the rate so far.
#include "tools/field_driver/progress_display.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvera {

namespace {

ProgressDisplay Display(bool terminal, double delay, double interval) {
  ProgressDisplay display;
  display.settings = ProgressSettings{terminal, delay, interval, ""};
  BeginProgressStep(display, 1, 100);  // the step begins at second 100
  return display;
}

TEST(ProgressDisplayTest, PlainLinesComeAfterTheDelayAndNoOftenerThanTheInterval) {
  ProgressDisplay display = Display(false, 2, 5);
  struct Report {
    double time;
    std::uint64_t done, total;
    const char* shown;
  };
  const Report reports[] = {
      {100.5, 1000, 10000, ""},  // a short step says nothing
      {101.5, 3000, 10000, ""},
      {102.5, 5000, 10000, "lumvera-run: step 1: 5000 of 10000 rays (50%), about 3 s left\n"},
      {104.5, 9000, 10000, ""},  // within the interval
      {107.5, 10000, 10000, "lumvera-run: step 1: 10000 of 10000 rays (100%)\n"},
  };
  for (const Report& r : reports)
    EXPECT_EQ(HearProgress(display, r.done, r.total, r.time), r.shown) << r.time;

  // The next step starts its own clock: its first report is within the delay again.
  BeginProgressStep(display, 2, 110);
  EXPECT_EQ(HearProgress(display, 10, 100, 111), "");
  EXPECT_EQ(HearProgress(display, 20, 100, 112),
            "lumvera-run: step 2: 20 of 100 rays (20%), about 8 s left\n");
}

TEST(ProgressDisplayTest, ZeroSecondsShowsEveryReport) {
  ProgressDisplay display = Display(false, 0, 0);
  EXPECT_EQ(HearProgress(display, 2000, 2000, 100),
            "lumvera-run: step 1: 2000 of 2000 rays (100%)\n");
  EXPECT_EQ(HearProgress(display, 2000, 2000, 100),
            "lumvera-run: step 1: 2000 of 2000 rays (100%)\n");

  // One of several fields of a run is named before its steps.
  display.settings.label = "sun: ";
  EXPECT_EQ(HearProgress(display, 500, 2000, 100),
            "lumvera-run: sun: step 1: 500 of 2000 rays (25%)\n");
}

// On a terminal the bar is redrawn in place, taken off for a message and put back.
TEST(ProgressDisplayTest, TheBarIsRedrawnInPlaceAndMakesRoomForMessages) {
  ProgressDisplay display = Display(true, 2, 5);
  EXPECT_EQ(ClearProgress(display), "");
  EXPECT_EQ(HearProgress(display, 1000, 8000, 101), "");
  const std::string bar =
      "lumvera-run: step 1: [######..................] 25% 2000 of 8000 rays, about 6 min 0 s left";
  EXPECT_EQ(HearProgress(display, 2000, 8000, 161), "\r" + bar + "\033[K");
  EXPECT_EQ(ClearProgress(display), "\r\033[K");
  EXPECT_EQ(ClearProgress(display), "");
  EXPECT_EQ(RedrawProgress(display), "\r" + bar + "\033[K");
  EXPECT_EQ(RedrawProgress(display), "");
}

TEST(ProgressDisplayTest, DurationsReadAsAPersonWouldSayThem) {
  EXPECT_EQ(DurationText(0.4), "0 s");
  EXPECT_EQ(DurationText(59.4), "59 s");
  EXPECT_EQ(DurationText(185), "3 min 5 s");
  EXPECT_EQ(DurationText(7830), "2 h 10 min");
}

// Over a day: the time left from the fields run so far, none before the first has run.
TEST(ProgressDisplay, MomentsOfADayTellTheTimeLeft) {
  struct Case {
    std::size_t moment, moments, done, total;
    double elapsed;
    const char* text;
  } cases[] = {
      {1, 31, 0, 40, 0, "moment 1 of 31"},
      {9, 31, 10, 40, 20, "moment 9 of 31, about 1 min 0 s left"},
      {9, 31, 16, 36, 32, "moment 9 of 31, about 40 s left"},
      {31, 31, 40, 40, 80, "moment 31 of 31"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MomentProgressText(c.moment, c.moments, c.done, c.total, c.elapsed), c.text);
}

}  // namespace

}  // namespace lumvera
