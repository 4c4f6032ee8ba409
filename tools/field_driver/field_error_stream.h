// The field's standard error stream, read by lumvera-run while the field runs, or the
// messages of a scene lit in-process: their lines go through the message filter, the
// progress reports to the progress display, and what is left to our own standard error
// stream, prefixed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "tools/field_driver/field_messages.h"
#include "tools/field_driver/progress_display.h"

namespace lumvera {

struct FieldStreamSettings {
  MessageFilter filter;
  bool show_progress = false;
  ProgressSettings progress;
};

class FieldErrorStream {
 public:
  explicit FieldErrorStream(const FieldStreamSettings& settings);
  ~FieldErrorStream();
  FieldErrorStream(const FieldErrorStream&) = delete;
  FieldErrorStream& operator=(const FieldErrorStream&) = delete;

  // Points our standard error stream at a pipe, so that a field started now inherits
  // it, and starts reading the pipe. False with a message when it cannot.
  bool Divert(std::string& error);
  // The field has started (or failed to): our standard error stream is ours again.
  void Restore();
  // For a scene lit in-process: its messages come through TakeMessage, nothing is
  // diverted. False with a message when our standard error stream cannot be written.
  bool Listen(std::string& error);
  // A message of the scene (whole lines, each with its line end), taken as the field's
  // lines are.
  void TakeMessage(const std::string& text);
  // A step ended: the bar goes, `line` (with its line end) is written, the next step
  // begins.
  void EndStep(int step, const std::string& line);
  // A step lit in-process has traced rays done of about total: shown as a field's
  // report of them is.
  void HearRays(std::uint64_t done, std::uint64_t total);
  // Reads the field's last lines (it has ended or been told to end), stops reading and
  // says how many lines were left out.
  void Finish();

 private:
  void Read();
  void SetBusy(bool busy);  // the reader holds bytes it has not yet taken
  void TakeLine(const std::string& line);
  void Write(const std::string& text);  // the mutex is held

  FieldStreamSettings settings_;
  ProgressDisplay display_;
  int out_fd_ = -1;  // our own standard error stream
  int pipe_read_ = -1;
  int pipe_write_ = -1;  // ours until the field has it
  int stop_read_ = -1;   // a byte here ends the reading early
  int stop_write_ = -1;
  bool diverted_ = false;
  bool listening_ = false;
  bool broken_ = false;  // our standard error stream is closed
  bool reading_done_ = false;
  bool busy_ = false;
  std::mutex mutex_;
  std::condition_variable done_;
  std::thread reader_;
};

}  // namespace lumvera
