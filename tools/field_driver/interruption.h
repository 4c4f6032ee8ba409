// Ctrl-C, a request to terminate or a closed output (a broken pipe) while a field
// runs: the field is stopped, the run ends its normal way (private directory and
// semaphores removed), then the tool exits. A step lit in-process is given up.
#pragma once

#include <atomic>

namespace lumvera {

// Catches SIGINT, SIGTERM, SIGHUP and SIGPIPE (and the step limit's alarm) from here on.
void CatchInterruptions();
// A progress bar stands unfinished on the terminal (or no longer does): a signal ends
// its line first, so that the messages that follow start on a line of their own.
void NoteTerminalLineOpen(bool open);
// The field process to stop when a signal comes (0 for none).
void WatchFieldProcess(long process_id);
// The signal that asked the tool to stop, 0 while none came.
int InterruptingSignal();
// Stops the field when `seconds` pass before the next call (0 disarms).
void LimitStep(unsigned seconds);
// True once a step outlived its limit (its field was then stopped).
bool StepTimedOut();
// Set once a signal came or a step outlived its limit: an in-process step gives up.
const std::atomic<bool>* StopRequest();

}  // namespace lumvera
