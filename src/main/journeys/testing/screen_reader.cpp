/*
 * Starts a Python helper with its standard input and output on pipes, and asks it anew each time
 * the application's windows are wanted. read() writes one request, line() cuts the answer out of
 * the byte stream, and the lines before "end" go to Screenful::parse. Nothing is thrown when the
 * start fails: pid_ stays at -1, read() then returns nothing, and failure() joins the stored
 * reason with what the helper wrote to its error file.
 */
#include "main/journeys/testing/screen_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include "kelp/a11y/atspi/testing/spi_desktop.h"
#include "talvo_build_paths.h"

namespace talvo::journeys::testing {
namespace {

namespace spi = kelp::a11y::atspi::testing;

// A read under the sanitizers on a loaded machine answers within seconds; a
// reader that stops answering is a failure, not a hang.
constexpr std::chrono::seconds kReadPatience{60};

}  // namespace

ScreenReader::ScreenReader(const std::string& application, const std::string& session_address,
                           const std::filesystem::path& folder)
    : err_(folder / "reader.err") {
  // Close-on-exec keeps these descriptors out of programs spawned later. If one of them inherited
  // in[1], closing to_ would no longer give the reader its end of input.
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    failure_ = "no pipes for the screen reader";
    return;
  }
  const std::string script = std::string(TALVO_SOURCE_DIR) + "/src/main/journeys/testing/screen_reader.py";
  const std::vector<std::string> argv = {spi::kDebianPython, script, application,
                                         std::to_string(spi::kReaderPatienceSeconds)};
  const std::vector<std::string> env = spi::environment_with(
      {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"},
      {"DBUS_SESSION_BUS_ADDRESS=" + session_address});
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The pointer arrays borrow the strings of argv and env, which must stay unchanged until
  // posix_spawn has returned; each array ends with a null pointer.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int rc = ::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  // Only the parent's ends are kept. With out[1] still open in this process, a read from from_
  // would never see the end of the stream after the reader has gone.
  to_ = in[1];
  from_ = out[0];
  if (rc != 0) {
    pid_ = -1;
    failure_ = "could not start " + argv[0];
  }
}

ScreenReader::~ScreenReader() {
  if (to_ >= 0) ::close(to_);  // the end of its input ends the reader
  if (pid_ > 0) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      ::usleep(10'000);
    }
  }
  if (from_ >= 0) ::close(from_);
}

std::string ScreenReader::failure() const {
  std::ifstream in(err_);
  std::stringstream err;
  err << in.rdbuf();
  return failure_ + (err.str().empty() ? "" : ": " + err.str());
}

std::optional<std::string> ScreenReader::line(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Bytes after the newline stay in buffered_ for the next call, since one read may bring
    // several lines: "a\nb\nen" gives "a", then "b", and "en" waits for its rest.
    if (const auto end = buffered_.find('\n'); end != std::string::npos) {
      std::string out = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return out;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      failure_ = "the screen reader did not answer";
      return std::nullopt;
    }
    pollfd p{from_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left is worked out
    // again. A closed pipe also wakes poll, and the read below then returns 0.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::read(from_, chunk, sizeof chunk);
    if (n <= 0) {
      failure_ = "the screen reader ended";
      return std::nullopt;
    }
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::optional<Screenful> ScreenReader::read() {
  if (pid_ <= 0) return std::nullopt;
  static constexpr char kAsk[] = "read\n";
  if (::write(to_, kAsk, sizeof kAsk - 1) != static_cast<ssize_t>(sizeof kAsk - 1)) {
    failure_ = "the screen reader took no question";
    return std::nullopt;
  }
  // The first read also waits for the application to show its window.
  const auto deadline = std::chrono::steady_clock::now() + kReadPatience + std::chrono::seconds(spi::kReaderPatienceSeconds);
  std::vector<std::string> lines;
  for (;;) {
    std::optional<std::string> next = line(deadline);
    if (!next) return std::nullopt;
    // Reading up to the closing "end" leaves the stream at the start of the next answer.
    if (*next == "end") break;
    lines.push_back(std::move(*next));
  }
  return Screenful::parse(lines);
}

}  // namespace talvo::journeys::testing
