// The handler only records the signal and stops the field: the master half
// then sees its field gone and returns, and the ordinary clean-up runs.
#include "tools/field_driver/interruption.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <initializer_list>

namespace lumvera {

namespace {

volatile sig_atomic_t interrupting_signal = 0;
volatile sig_atomic_t field_process = 0;
volatile sig_atomic_t step_timed_out = 0;
volatile sig_atomic_t terminal_line_open = 0;
// Lock-free, so a signal handler may set it.
std::atomic<bool> stop_request{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void StopField(int signal_number) {
  if (signal_number == SIGALRM) {
    step_timed_out = 1;
  } else {
    interrupting_signal = signal_number;
  }
  stop_request.store(true);
  if (field_process > 0) kill(static_cast<pid_t>(field_process), SIGTERM);
  if (terminal_line_open != 0 && signal_number != SIGPIPE) {
    terminal_line_open = 0;
    if (write(STDERR_FILENO, "\n", 1) < 0) {
      // Nothing to be done in a signal handler.
    }
  }
}

}  // namespace

void CatchInterruptions() {
  struct sigaction action = {};
  action.sa_handler = StopField;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM})
    sigaction(signal_number, &action, nullptr);
}

void NoteTerminalLineOpen(bool open) { terminal_line_open = open ? 1 : 0; }

void WatchFieldProcess(long process_id) {
  field_process = static_cast<sig_atomic_t>(process_id);
  // A signal that came while the field was starting stops it now.
  if (process_id > 0 && interrupting_signal != 0) kill(static_cast<pid_t>(process_id), SIGTERM);
}

int InterruptingSignal() { return interrupting_signal; }

void LimitStep(unsigned seconds) { alarm(seconds); }

bool StepTimedOut() { return step_timed_out != 0; }

const std::atomic<bool>* StopRequest() { return &stop_request; }

}  // namespace lumvera
