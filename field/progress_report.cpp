// Progress reports of a step for a master that asked for them.
#include "field/progress_report.h"

#include <cstring>

#include "model/message.h"

namespace lumvera {

bool TakeProgressSwitch(int& argc, char** argv) {
  // Only argv[1] is checked; any other position of the switch is left in place.
  if (argc < 2 || argv[1] == nullptr || std::strcmp(argv[1], PROGRESS_SWITCH) != 0) return false;
  // Removes the switch by shifting later arguments down: {"prog", switch, "a"} with argc 3 becomes
  // {"prog", "a", nullptr} with argc 2.
  for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
  argv[--argc] = nullptr;
  return true;
}

void WatchFieldProgress(const FieldProgress& progress, const MessageSink& messages,
                        StepWatch& watch) {
  // The callback is cleared first, so with progress off the watch reports nothing.
  watch.tell = nullptr;
  if (!progress.on) return;
  watch.seconds = progress.seconds;
  // The callback holds messages by reference, so the sink must outlive the watch.
  watch.tell = [&messages](std::uint64_t done, std::uint64_t total) {
    LumveraMessage(messages, MessageLevel::PROGRESS, "progress: %llu of %llu rays.\n",
                   static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
  };
}

}  // namespace lumvera
