/*
 * Publishes how long the process took to get its first window ready, as a file that lives no
 * longer than the run. loop_started() notes a fallback start time, report() measures, creates the
 * folder and writes the record, and finish() deletes it. One mutex-guarded state ties them
 * together: it leaves NotYet at the first report, whatever its outcome, and moves from Written to
 * Done when the file is removed. Failures along the way are silent and are not retried.
 */
#include "kelp/tooling/perf_warn/launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <variant>
#include <vector>

#include "base/environment.h"
#include "base/utf8.h"
#include "json/writer.h"

namespace kelp::tooling::perf_warn::launch {
namespace {

struct NotYet {};
struct Done {};
struct Written {
  std::filesystem::path path;
};

struct LaunchState {
  std::mutex lock;
  // NotYet allows one attempt, Written holds the path finish() must delete, and Done makes both
  // report() and finish() do nothing.
  std::variant<NotYet, Done, Written> state;
  std::optional<std::chrono::steady_clock::time_point> loop_start;
};

LaunchState& launch_state() {
  static LaunchState s;
  return s;
}

std::optional<std::string> read_text(const char* path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Subtracts the start time in /proc/self/stat, counted in clock ticks since boot, from the uptime
// in seconds. With 100 ticks a second, start 500000 and uptime 5000.50 give 0.5 s. An unreadable
// file or a number with trailing characters gives nullopt, which sends ready_ms() to its fallback.
std::optional<double> proc_seconds_since_start() {
  const auto stat = read_text("/proc/self/stat");
  const auto uptime = read_text("/proc/uptime");
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (!stat || !uptime || ticks < 1) return std::nullopt;
  // The command name stands in parentheses and may itself hold spaces or ")", so fields are
  // counted only from the last ")".
  const std::size_t end = stat->rfind(')');
  if (end == std::string::npos) return std::nullopt;
  std::istringstream fields(stat->substr(end + 1));
  std::string piece;
  // The first piece after the name is field 3, so the twentieth is field 22, the start time.
  for (int i = 0; i < 20 && fields >> piece; ++i) {
  }
  char* rest = nullptr;
  const unsigned long long start_ticks = std::strtoull(piece.c_str(), &rest, 10);
  if (piece.empty() || rest == nullptr || *rest != '\0') return std::nullopt;
  std::istringstream up(*uptime);
  std::string first;
  up >> first;
  char* up_rest = nullptr;
  const double up_seconds = std::strtod(first.c_str(), &up_rest);
  if (first.empty() || up_rest == nullptr || *up_rest != '\0') return std::nullopt;
  // Both readings are coarse, so a very young process could come out slightly negative; that is
  // held at 0.
  return std::max(up_seconds - static_cast<double>(start_ticks) / static_cast<double>(ticks), 0.0);
}

std::string bundle_id() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.filename().empty()) return "kelp-app";
  return base::lossy_utf8(exe.filename().string());
}

// Creates the folder and its missing parents with mode 0700.
bool make_folder(const std::filesystem::path& folder) {
  std::filesystem::path built;
  for (const auto& part : folder) {
    built /= part;
    // Parents that already exist are normal and keep the mode they have.
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // mkdir also reports EEXIST for a plain file, so the finished path is checked to be a directory.
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes `line` to a temporary created afresh beside `final`, then renames
// it over `final`.
bool write_whole(const std::filesystem::path& temporary, const std::filesystem::path& final, std::string_view line) {
  // A file or link left at the temporary name is removed, never written through.
  ::unlink(temporary.c_str());
  // O_EXCL makes the open fail if something has taken the name again since the unlink.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  while (!line.empty()) {
    const ssize_t n = ::write(fd, line.data(), line.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    // write() may take only part of the line, so the loop goes on with what is left.
    line.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return false;
  // rename swaps the directory entry, so a link standing at the final name is replaced and its
  // target left alone.
  if (::rename(temporary.c_str(), final.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

void finish_at_exit() { finish(); }

}  // namespace

std::string record_line(std::uint64_t pid, std::string_view bundle, std::uint64_t ms) {
  std::string out = "{\"pid\":" + std::to_string(pid) + ",\"bundle_id\":";
  json::write_string(out, bundle);
  out += ",\"ready_ms\":" + std::to_string(ms) + ",\"kelp\":\"0.0.1\"}\n";
  return out;
}

std::string file_name(std::string_view bundle, std::uint64_t pid) {
  std::string name(bundle);
  // A separator left in the name would make the record's path point into another folder.
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  return name + "." + std::to_string(pid);
}

std::uint64_t ready_ms(std::optional<std::chrono::steady_clock::time_point> loop_start) {
  if (const auto seconds = proc_seconds_since_start()) {
    // The fraction is cut off, not rounded: 0.5 s becomes 500, and 0.7349 s becomes 734.
    return static_cast<std::uint64_t>(*seconds * 1000.0);
  }
  if (!loop_start) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (now < *loop_start) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - *loop_start).count());
}

void loop_started() {
  LaunchState& s = launch_state();
  std::lock_guard guard(s.lock);
  // Only the first call counts; a later loop start does not move the fallback.
  if (!s.loop_start) s.loop_start = std::chrono::steady_clock::now();
}

void report() {
  const std::optional<std::string_view> dir = base::environment_variable("KELP_READY_DIR");
  LaunchState& s = launch_state();
  std::lock_guard guard(s.lock);
  if (!std::holds_alternative<NotYet>(s.state)) return;
  if (!dir || dir->empty()) {
    s.state = Done{};
    return;
  }
  // Measured before the folder and file work, so that work is not counted in the launch time.
  const std::uint64_t ms = ready_ms(s.loop_start);
  const auto pid = static_cast<std::uint64_t>(::getpid());
  const std::string bundle = bundle_id();
  const std::filesystem::path folder(*dir);
  if (!make_folder(folder)) {
    s.state = Done{};
    return;
  }
  const std::string name = file_name(bundle, pid);
  const std::filesystem::path final = folder / name;
  if (!write_whole(folder / ("." + name + ".tmp"), final, record_line(pid, bundle, ms))) {
    s.state = Done{};
    return;
  }
  s.state = Written{final};
  static std::once_flag hooked;
  // Hooked once, and only after a record was written. launch_state() has built its static before
  // this registration, so at exit the handler runs before that static is destroyed.
  std::call_once(hooked, [] { std::atexit(finish_at_exit); });
}

void finish() {
  LaunchState& s = launch_state();
  std::lock_guard guard(s.lock);
  // The state turns to Done with the removal, so a run-loop end followed by the exit handler
  // unlinks only once.
  if (const auto* written = std::get_if<Written>(&s.state)) {
    ::unlink(written->path.c_str());
    s.state = Done{};
  }
}

void reset_for_tests() {
  LaunchState& s = launch_state();
  std::lock_guard guard(s.lock);
  // Only the state is reset: the loop start stays, and a file already written is not removed.
  s.state = NotYet{};
}

}  // namespace kelp::tooling::perf_warn::launch
