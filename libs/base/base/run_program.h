#pragma once
// Running a helper program (xdg-open, wl-copy, fc-list): found through PATH and
// started with an argument vector, never a shell; held to a deadline, and
// always reaped, so no zombie is left behind.

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/unique_fd.h"

namespace base {

// How a child ended.
struct ExitStatus {
  bool exited = false;  // false: ended by a signal
  int code = 0;         // the exit code, or the signal number
  bool success() const { return exited && code == 0; }
  // "exit status: N" or "signal: N".
  std::string text() const;
  bool operator==(const ExitStatus&) const = default;
};

struct ProgramRun {
  std::vector<std::string> argv;  // argv[0] is found through PATH
  // The child's whole environment; none: this process's own.
  std::optional<std::vector<std::string>> environment;
  // Written to the child's standard input, which is closed after it; none: the null device.
  std::optional<std::string> input;
  // Standard output and error are read into the result. When false they go to
  // the null device and only the child's exit is awaited, for programs that
  // leave a background process behind holding their output open (wl-copy).
  bool capture_output = true;
  std::chrono::steady_clock::time_point deadline;
};

struct ProgramOutput {
  std::optional<ExitStatus> status;  // none: still running at the deadline, so it was killed
  std::string out;
  std::string err;
};

// The program could not be started: not found, not executable, out of resources.
struct ProgramNotStarted {
  int code = 0;  // errno
  std::string message() const;
};

// The input could not be written, the child having closed its standard input early, say.
struct ProgramInputFailed {
  int code = 0;  // errno
  std::string message() const;
};

// "<strerror text> (os error N)".
std::string os_error_text(int code);

// A child started by start_program, whose end is still to be taken.
struct StartedProgram {
  int pid = -1;
};

// Starts a program with its standard streams on the null device and returns
// at once, for a caller that must not wait (a link opener whose browser may
// stay in the foreground). The child must be handed to await_end, on any
// thread, so that it is reaped. Fails with ProgramNotStarted.
std::expected<StartedProgram, Error> start_program(const std::vector<std::string>& argv);

// A child that reads what this process writes into `input` (blocking
// writes; closing it ends the child's input). Its output goes to the null
// device and its errors to this process's standard error. Hand `pid` to
// await_end once `input` is closed. Fails with ProgramNotStarted.
struct PipedProgram {
  int pid = -1;
  UniqueFd input;
};
std::expected<PipedProgram, Error> start_program_with_input(const std::vector<std::string>& argv);

// Waits, with no time limit, until a started program ends, and reaps it.
std::expected<ExitStatus, Error> await_end(StartedProgram program);

// Runs a program until it ends or the deadline passes, whichever comes first.
// What the child wrote before the deadline is kept. Fails with
// ProgramNotStarted, ProgramInputFailed or, when the child can't be watched, a
// plain error; a started child is killed and reaped in every case.
std::expected<ProgramOutput, Error> run_program(const ProgramRun& run);

}  // namespace base
