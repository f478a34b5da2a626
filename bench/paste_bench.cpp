// X11 paste timings against a private Xvfb: from the call to the target's
// read of the transcript, the snapshot of a 100 MB clipboard beside xclip
// reading the same target, and the snapshot of an owner that lists 100,000
// targets. Run from bench/ in a Release build:
//   ../build/bench/bench/paste_bench --benchmark_filter=Snapshot
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "paste/paste_target.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/xvfb.h"
#include "platform/linux_clipboard/clipboard_service.h"

namespace {

using namespace talvo;

fixtures::Xvfb& server() {
  static fixtures::Xvfb xvfb;  // stopped at exit
  static const bool started = [] {
    if (const std::string failure = xvfb.start(); !failure.empty()) {
      std::cerr << failure << "\n";
      std::exit(1);
    }
    return true;
  }();
  (void)started;
  return xvfb;
}

void BM_PasteUntilTargetRead(benchmark::State& state) {
  server();
  fixtures::PasteTarget target;
  for (auto _ : state) {
    target.reset();
    const auto start = std::chrono::steady_clock::now();
    auto pasted = paste::paste_into_target(target.window(), "A transcript of a few words, pasted.");
    if (!pasted || !target.wait_for_read()) {
      state.SkipWithError(pasted ? "the target did not read" : pasted.error().full().c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*target.read_at() - start).count());
  }
}
BENCHMARK(BM_PasteUntilTargetRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The bytes of a 100 MB image-like target, the same in every run.
const std::string& hundred_megabytes() {
  static const std::string bytes = [] {
    std::string b(100u * 1000u * 1000u, '\0');
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 131u >> 7);
    return b;
  }();
  return bytes;
}

std::unique_ptr<fixtures::ClipboardPeer> hundred_megabyte_owner() {
  return std::make_unique<fixtures::ClipboardPeer>(
      fixtures::PeerOptions{.targets = {{"image/png", "image/png", 8, hundred_megabytes()}}});
}

// xclip reading the target to /dev/null; false when it failed.
bool xclip_reads_image() {
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"xclip", "-o", "-selection", "clipboard", "-t", "image/png", nullptr};
  const int rc = posix_spawnp(&pid, "xclip", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct ThreadUsage {
  long faults = 0;     // minor page faults
  double cpu_ms = 0;  // user and system time
};

// What the calling thread has used so far.
ThreadUsage thread_usage() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return {.faults = usage.ru_minflt, .cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The snapshot that precedes a paste, and xclip reading the same 100 MB from
// a fresh owner of the same kind in the same iteration, so that load on the
// machine hits both alike. The time is the snapshot's (with the rest of the
// clipboard hand-off); `xclip_ms`, `ratio` (snapshot / xclip) and the page
// faults and processor time of the snapshot's thread sit beside it.
void BM_Snapshot100MBAgainstXclip(benchmark::State& state) {
  server();
  const std::string& bytes = hundred_megabytes();
  {
    auto peer = hundred_megabyte_owner();
    const auto check = fixtures::run_program({"xclip", "-o", "-selection", "clipboard", "-t", "image/png"});
    if (check.status != 0 || check.out != bytes) {
      state.SkipWithError("xclip could not read the 100 MB target");
      return;
    }
  }
  double snapshot_total = 0, xclip_total = 0;
  long faults = 0;
  double cpu_ms = 0;
  for (auto _ : state) {
    auto peer = hundred_megabyte_owner();
    const auto xclip_start = std::chrono::steady_clock::now();
    if (!xclip_reads_image()) {
      state.SkipWithError("xclip failed");
      break;
    }
    const double xclip = seconds_since(xclip_start);
    peer = hundred_megabyte_owner();
    const ThreadUsage used_before = thread_usage();
    const auto start = std::chrono::steady_clock::now();
    auto snapshot = platform::x11_clipboard_service("transcript");
    const double taken = seconds_since(start);
    const ThreadUsage used_after = thread_usage();
    faults += used_after.faults - used_before.faults;
    cpu_ms += used_after.cpu_ms - used_before.cpu_ms;
    if (!snapshot) {
      state.SkipWithError(snapshot.error().full().c_str());
      break;
    }
    if (*snapshot->entries()->front().data != bytes) {
      state.SkipWithError("the snapshot differs from the owner's bytes");
      break;
    }
    (void)snapshot->restore();
    state.SetIterationTime(taken);
    snapshot_total += taken;
    xclip_total += xclip;
  }
  state.counters["xclip_ms"] = benchmark::Counter(xclip_total * 1000, benchmark::Counter::kAvgIterations);
  state.counters["snapshot_faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
  state.counters["snapshot_cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = xclip_total > 0 ? snapshot_total / xclip_total : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Snapshot100MBAgainstXclip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The snapshot that precedes a paste when the clipboard's owner lists 100,000
// targets of one byte each, and the plain text last: the snapshot's time
// budget bounds it. `kept` is how many targets it kept; each iteration has an
// owner of its own, whose setting up is not timed.
void BM_Snapshot100000Targets(benchmark::State& state) {
  server();
  fixtures::PeerOptions options;
  for (int i = 0; i < 100'000; ++i) {
    const std::string name = "application/x-many-" + std::to_string(i);
    options.targets.push_back({name, name, 8, "m"});
  }
  options.targets.push_back({"UTF8_STRING", "UTF8_STRING", 8, "earlier"});
  double kept = 0;
  for (auto _ : state) {
    fixtures::ClipboardPeer peer(options);
    const auto start = std::chrono::steady_clock::now();
    auto snapshot = platform::x11_clipboard_service("transcript");
    const double taken = seconds_since(start);
    if (!snapshot) {
      state.SkipWithError(snapshot.error().full().c_str());
      break;
    }
    kept += static_cast<double>(snapshot->entries()->size());
    state.SetIterationTime(taken);
  }
  platform::release_kept_clipboard_owner();
  state.counters["kept"] = benchmark::Counter(kept, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Snapshot100000Targets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
