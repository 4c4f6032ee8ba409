// Reading the field's standard error stream on a thread of its own: the main thread
// waits on the link's semaphores meanwhile, and the field must never block on a full
// pipe.
#include "tools/field_driver/field_error_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "tools/field_driver/interruption.h"

namespace lumvera {

namespace {

// How long the field may take to write its last lines once told to end. Only a
// field that ignores being stopped ever reaches it.
constexpr auto LAST_LINES_WAIT = std::chrono::seconds(10);
constexpr std::size_t LONGEST_LINE = 4096;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Bytes waiting in a pipe; 0 when it cannot tell.
int UnreadBytes(int fd) {
  int count = 0;
  return fd >= 0 && ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

void CloseQuietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

FieldErrorStream::FieldErrorStream(const FieldStreamSettings& settings) : settings_(settings) {
  display_.settings = settings.progress;
  BeginProgressStep(display_, 1, Now());
}

FieldErrorStream::~FieldErrorStream() {
  Finish();
  CloseQuietly(out_fd_);
}

bool FieldErrorStream::Divert(std::string& error) {
  int message_pipe[2], stop_pipe[2];
  if (pipe2(message_pipe, O_CLOEXEC) != 0) {
    error =
        std::string("cannot make a pipe for the field's messages (") + std::strerror(errno) + ")";
    return false;
  }
  if (pipe2(stop_pipe, O_CLOEXEC) != 0) {
    error =
        std::string("cannot make a pipe for the field's messages (") + std::strerror(errno) + ")";
    close(message_pipe[0]);
    close(message_pipe[1]);
    return false;
  }
  pipe_read_ = message_pipe[0];
  pipe_write_ = message_pipe[1];
  stop_read_ = stop_pipe[0];
  stop_write_ = stop_pipe[1];
  std::fflush(stderr);
  out_fd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (out_fd_ < 0 || dup2(pipe_write_, STDERR_FILENO) < 0) {
    error = std::string("cannot read the field's messages (") + std::strerror(errno) + ")";
    CloseQuietly(out_fd_);
    for (int* fd : {&pipe_read_, &pipe_write_, &stop_read_, &stop_write_}) CloseQuietly(*fd);
    return false;
  }
  diverted_ = true;
  reader_ = std::thread(&FieldErrorStream::Read, this);
  return true;
}

bool FieldErrorStream::Listen(std::string& error) {
  out_fd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (out_fd_ < 0) {
    error = std::string("cannot write messages (") + std::strerror(errno) + ")";
    return false;
  }
  listening_ = true;
  return true;
}

void FieldErrorStream::TakeMessage(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    TakeLine(text.substr(start, std::min(end - start, LONGEST_LINE)));
    start = end + 1;
  }
}

void FieldErrorStream::Restore() {
  if (!diverted_) return;
  std::fflush(stderr);
  dup2(out_fd_, STDERR_FILENO);
  CloseQuietly(pipe_write_);  // the field holds the only writing end now
  diverted_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  BeginProgressStep(display_, 1, Now());
}

void FieldErrorStream::EndStep(int step, const std::string& line) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The field wrote the step's lines before it ended the step, so they are in the
  // pipe or read: they belong to this step, not the next.
  if (reader_.joinable()) {
    done_.wait(lock, [this] { return reading_done_ || (!busy_ && UnreadBytes(pipe_read_) == 0); });
  }
  Write(ClearProgress(display_) + line);
  BeginProgressStep(display_, step + 1, Now());
}

void FieldErrorStream::HearRays(std::uint64_t done, std::uint64_t total) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (settings_.show_progress && InterruptingSignal() == 0)
    Write(HearProgress(display_, done, total, Now()));
}

void FieldErrorStream::Finish() {
  Restore();
  if (reader_.joinable()) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait_for(lock, LAST_LINES_WAIT, [this] { return reading_done_; });
    }
    const char stop = 1;
    if (write(stop_write_, &stop, 1) < 0) {
      // The reader has ended already, or will see its end of file.
    }
    reader_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    Write(ClearProgress(display_) + LeftOutNote(settings_.filter));
  } else if (listening_) {
    std::lock_guard<std::mutex> lock(mutex_);
    Write(ClearProgress(display_) + LeftOutNote(settings_.filter));
    listening_ = false;
  }
  for (int* fd : {&pipe_read_, &pipe_write_, &stop_read_, &stop_write_}) CloseQuietly(*fd);
}

void FieldErrorStream::Read() {
  std::string line;
  char buffer[4096];
  for (;;) {
    pollfd watched[2] = {{pipe_read_, POLLIN, 0}, {stop_read_, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Told to stop: what the pipe holds now is read, nothing more is waited for.
    if (watched[1].revents != 0) fcntl(pipe_read_, F_SETFL, O_NONBLOCK);
    if (watched[0].revents == 0 && watched[1].revents != 0) break;
    SetBusy(true);
    const ssize_t count = read(pipe_read_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      SetBusy(false);
      continue;
    }
    if (count <= 0) break;
    for (ssize_t i = 0; i < count; ++i) {
      if (buffer[i] == '\n') {
        TakeLine(line);
        line.clear();
      } else if (line.size() < LONGEST_LINE) {
        line += buffer[i];
      }
    }
    SetBusy(false);
  }
  if (!line.empty()) TakeLine(line);
  std::lock_guard<std::mutex> lock(mutex_);
  busy_ = false;
  reading_done_ = true;
  done_.notify_all();
}

void FieldErrorStream::SetBusy(bool busy) {
  std::lock_guard<std::mutex> lock(mutex_);
  busy_ = busy;
  if (!busy) done_.notify_all();
}

void FieldErrorStream::TakeLine(const std::string& line) {
  const FieldLine read = ReadFieldLine(line);
  std::lock_guard<std::mutex> lock(mutex_);
  if (read.kind == FieldLineKind::PROGRESS) {
    // A stopped run's last reports would only stand in the way of why it stopped.
    if (settings_.show_progress && InterruptingSignal() == 0)
      Write(HearProgress(display_, read.done, read.total, Now()));
    return;
  }
  const std::string text = FilterFieldLine(settings_.filter, line, read.kind);
  if (text.empty()) return;
  Write(ClearProgress(display_) + text + RedrawProgress(display_));
}

void FieldErrorStream::Write(const std::string& text) {
  std::size_t written = 0;
  while (!broken_ && written < text.size()) {
    const ssize_t count = write(out_fd_, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    // A closed stream has raised SIGPIPE, which stops the run; nothing more is written.
    if (count <= 0) broken_ = true;
    if (count > 0) written += static_cast<std::size_t>(count);
  }
  NoteTerminalLineOpen(display_.bar_shown);
}

}  // namespace lumvera
