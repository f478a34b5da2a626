/*
 * Starts child programs with posix_spawnp and collects their end with waitpid. run_program opens
 * the streams, spawns, closes its copies of the child's ends, moves input and output through one
 * poll loop and then waits for the exit, with one deadline over both stages. start_program and
 * start_program_with_input return right after the spawn and leave the reaping to await_end. The
 * helpers up to the spawn report a bare errno value, which the public functions wrap in
 * ProgramNotStarted. Descriptors opened here are close-on-exec, so of these a child keeps only the
 * copies placed on its standard streams.
 */
#include "base/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

#include "base/unique_fd.h"

extern char** environ;

namespace base {
namespace {

using Clock = std::chrono::steady_clock;

using Fd = UniqueFd;

// The child's standard streams (0, 1, 2 in order) and the parent's ends of them.
struct Streams {
  std::array<Fd, 3> child;
  Fd input, out, err;  // closed when not used
};

std::expected<Fd, int> open_null(int flags) {
  const int fd = ::open("/dev/null", flags | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  return Fd(fd);
}

// A pipe as (read end, write end).
std::expected<std::pair<Fd, Fd>, int> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
  return std::pair{Fd(fds[0]), Fd(fds[1])};
}

// Either a pipe whose far end the child gets, or the null device.
std::expected<void, int> connect(bool piped, int null_flags, bool child_reads, Fd& child, Fd& parent) {
  // `parent` is left closed in this case, which is how pump knows that the stream needs no
  // service.
  if (!piped) {
    auto null = open_null(null_flags);
    if (!null) return std::unexpected(null.error());
    child = std::move(*null);
    return {};
  }
  auto pipe = make_pipe();
  if (!pipe) return std::unexpected(pipe.error());
  child = std::move(child_reads ? pipe->first : pipe->second);
  parent = std::move(child_reads ? pipe->second : pipe->first);
  return {};
}

std::expected<Streams, int> open_streams(const ProgramRun& run) {
  Streams s;
  if (auto ok = connect(run.input.has_value(), O_RDONLY, true, s.child[0], s.input); !ok) {
    return std::unexpected(ok.error());
  }
  if (auto ok = connect(run.capture_output, O_WRONLY, false, s.child[1], s.out); !ok) {
    return std::unexpected(ok.error());
  }
  if (auto ok = connect(run.capture_output, O_WRONLY, false, s.child[2], s.err); !ok) {
    return std::unexpected(ok.error());
  }
  // Only this process's write end is made non-blocking. A blocking write of a large input could
  // wait for a child that is itself waiting for its output to be read, and neither would move on.
  if (s.input.open() && ::fcntl(s.input.get(), F_SETFL, O_NONBLOCK) != 0) return std::unexpected(errno);
  return s;
}

// Builds the null-terminated array that the spawn call takes. The pointers lead into `texts`,
// which must stay alive and unchanged while the array is in use.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const auto& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

std::expected<pid_t, int> spawn(const ProgramRun& run, const std::array<Fd, 3>& child) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A copy made by dup2 does not carry the close-on-exec flag, so it stays open in the started
  // program.
  for (int i = 0; i < 3; ++i) posix_spawn_file_actions_adddup2(&actions, child[i].get(), i);
  auto args = pointers(run.argv);
  std::vector<char*> env_storage;
  char** env = environ;
  if (run.environment) {
    env_storage = pointers(*run.environment);
    env = env_storage.data();
  }
  pid_t pid = 0;
  // The error number is the return value here, not errno. The public functions turn away an empty
  // argv first, since args[0] would be null.
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::unexpected(rc);
  return pid;
}

// SIGKILL can be neither caught nor ignored, so the wait needs no deadline. It is repeated after
// an interruption, as giving up there would leave a zombie.
void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// An exit with code 3 gives {true, 3}; an end by SIGTERM gives {false, 15}.
ExitStatus exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return ExitStatus{.exited = true, .code = WEXITSTATUS(wait_status)};
  return ExitStatus{.exited = false, .code = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0};
}

// SIGPIPE held back for the calling thread while input is written, so a child
// that stops reading gives EPIPE rather than ending this process.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~PipeSignalHeld() {
    const timespec none{0, 0};
    // A SIGPIPE raised while blocked stays pending and would be delivered as soon as the old mask
    // returns, so it is taken first, with a zero timeout that never waits.
    while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_, old_;
};

// Writes what the pipe takes now; closes it once everything is written.
std::expected<void, Error> feed(Fd& input, std::string_view data, std::size_t& written) {
  // `written` belongs to pump and keeps the position between calls: if the pipe takes 65536 of
  // 100000 bytes, the next call goes on from byte 65536. Empty data skips the loop and closes the
  // pipe at once.
  while (written < data.size()) {
    const ssize_t n = ::write(input.get(), data.data() + written, data.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The pipe is full, which is no failure: pump calls again when poll reports room.
    if (n < 0 && errno == EAGAIN) return {};
    // A child that closed its input shows up here as EPIPE. A write that returns 0 sets no errno,
    // so EIO is reported for it.
    return std::unexpected(Error::of(ProgramInputFailed{n < 0 ? errno : EIO}));
  }
  // The child sees the end of its input only through this close; a program such as cat would
  // otherwise keep waiting.
  input.reset();
  return {};
}

// Appends what can be read now; closes the pipe at its end.
void drain(Fd& from, std::string& to) {
  char buffer[65536];
  // One read for each report from poll, because this end is blocking and a second read could hang
  // past the deadline.
  const ssize_t n = ::read(from.get(), buffer, sizeof buffer);
  if (n > 0) to.append(buffer, static_cast<std::size_t>(n));
  else if (n == 0 || (errno != EINTR && errno != EAGAIN)) from.reset();
}

// `finished` speaks of the pipes only; the child may still be running.
enum class Pumped { finished, deadline };

// Feeds the input and reads the output until all three pipes are closed or the deadline passes.
std::expected<Pumped, Error> pump(Streams& s, std::string_view input, ProgramOutput& result, Clock::time_point deadline) {
  std::size_t written = 0;
  if (s.input.open()) {
    if (auto fed = feed(s.input, input, written); !fed) return std::unexpected(fed.error());
  }
  while (s.input.open() || s.out.open() || s.err.open()) {
    // Rounded up, so that 0.4 ms left waits 1 ms; rounding down would give 0 and report the
    // deadline early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Pumped::deadline;
    pollfd fds[3] = {{s.input.get(), POLLOUT, 0}, {s.out.get(), POLLIN, 0}, {s.err.get(), POLLIN, 0}};
    const int ready = ::poll(fds, 3, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return std::unexpected(Error(os_error_text(errno)));
    // Any event counts, not just the one asked for: poll also reports hang-ups and errors, and the
    // following write or read turns them into a failure or an end of file.
    if (fds[0].revents != 0) {
      if (auto fed = feed(s.input, input, written); !fed) return std::unexpected(fed.error());
    }
    if (fds[1].revents != 0) drain(s.out, result.out);
    if (fds[2].revents != 0) drain(s.err, result.err);
  }
  return Pumped::finished;
}

// The child's status once it has ended; none when the deadline passes first.
std::expected<std::optional<ExitStatus>, Error> await_exit(pid_t pid, Clock::time_point deadline) {
  // waitpid takes no time limit, so the child is asked every 2 ms. The clock is read after the
  // question, so a child that has already ended is reported even if the deadline has passed.
  while (true) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return exit_status_of(status);
    if (done < 0 && errno != EINTR) return std::unexpected(Error(os_error_text(errno)));
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

std::string ExitStatus::text() const { return (exited ? "exit status: " : "signal: ") + std::to_string(code); }

std::string ProgramNotStarted::message() const { return os_error_text(code); }

std::string ProgramInputFailed::message() const { return os_error_text(code); }

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::expected<ProgramOutput, Error> run_program(const ProgramRun& run) {
  if (run.argv.empty()) return std::unexpected(Error::of(ProgramNotStarted{ENOENT}));
  auto streams = open_streams(run);
  if (!streams) return std::unexpected(Error::of(ProgramNotStarted{streams.error()}));
  const auto pid = spawn(run, streams->child);
  if (!pid) return std::unexpected(Error::of(ProgramNotStarted{pid.error()}));
  // A write end left open here would keep the output pipes from ever reaching their end, and a
  // captured run would last until its deadline.
  for (Fd& fd : streams->child) fd.reset();  // the child has its own copies now

  ProgramOutput result;
  std::expected<Pumped, Error> pumped;
  {
    // Without input nothing is written, so the thread's signal mask is left alone.
    std::optional<PipeSignalHeld> held;
    if (run.input) held.emplace();
    // The string made by value_or lives until this statement ends, so the view that pump holds
    // stays valid throughout.
    pumped = pump(*streams, run.input.value_or(""), result, run.deadline);
  }
  if (!pumped || *pumped == Pumped::deadline) {
    kill_and_reap(*pid);
    if (!pumped) return std::unexpected(pumped.error());
    return result;
  }
  auto status = await_exit(*pid, run.deadline);
  // The outer layer is empty when waiting failed, the inner one when time ran out. The child is
  // killed in both cases, but only the first is returned as an error.
  if (!status || !*status) kill_and_reap(*pid);
  if (!status) return std::unexpected(status.error());
  result.status = *status;
  return result;
}

std::expected<StartedProgram, Error> start_program(const std::vector<std::string>& argv) {
  // No input and no capture put all three streams on the null device. The deadline is not read on
  // this path.
  const ProgramRun run{.argv = argv, .environment = std::nullopt, .input = std::nullopt, .capture_output = false,
                       .deadline = {}};
  if (run.argv.empty()) return std::unexpected(Error::of(ProgramNotStarted{ENOENT}));
  auto streams = open_streams(run);
  if (!streams) return std::unexpected(Error::of(ProgramNotStarted{streams.error()}));
  const auto pid = spawn(run, streams->child);
  if (!pid) return std::unexpected(Error::of(ProgramNotStarted{pid.error()}));
  return StartedProgram{.pid = *pid};
}

std::expected<PipedProgram, Error> start_program_with_input(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::unexpected(Error::of(ProgramNotStarted{ENOENT}));
  // Set up by hand, since open_streams would make the input non-blocking and could not pass on
  // this process's standard error.
  std::array<Fd, 3> child;
  auto pipe = make_pipe();
  if (!pipe) return std::unexpected(Error::of(ProgramNotStarted{pipe.error()}));
  child[0] = std::move(pipe->first);
  auto null = open_null(O_WRONLY);
  if (!null) return std::unexpected(Error::of(ProgramNotStarted{null.error()}));
  child[1] = std::move(*null);
  // The child's errors reach whoever reads this process's.
  const int err = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (err < 0) return std::unexpected(Error::of(ProgramNotStarted{errno}));
  // The child's slot owns its descriptor, so it gets a duplicate; owning descriptor 2 itself would
  // close this process's standard error on return.
  child[2] = Fd(err);
  const ProgramRun run{.argv = argv, .environment = std::nullopt, .input = std::nullopt, .capture_output = false,
                       .deadline = {}};
  const auto pid = spawn(run, child);
  if (!pid) return std::unexpected(Error::of(ProgramNotStarted{pid.error()}));
  // This process's copy of the read end closes with `child` on return, so once no reader is left a
  // write fails instead of blocking on a full pipe.
  return PipedProgram{.pid = *pid, .input = std::move(pipe->second)};
}

std::expected<ExitStatus, Error> await_end(StartedProgram program) {
  int status = 0;
  // A successful wait gives up the pid, which the system may then reuse, so a program must be
  // awaited only once.
  while (::waitpid(program.pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(Error(os_error_text(errno)));
  }
  return exit_status_of(status);
}

}  // namespace base
