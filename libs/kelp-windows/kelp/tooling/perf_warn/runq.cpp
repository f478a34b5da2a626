#include "kelp/tooling/perf_warn/runq.h"

#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "kelp/windows/telemetry_env.h"

namespace kelp::tooling::perf_warn::runq {
namespace {

unsigned available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

std::optional<double> one_minute_load() {
  double load[1] = {};
  if (getloadavg(load, 1) != 1) return std::nullopt;
  return load[0];
}

}  // namespace

bool sample() {
  using Clock = std::chrono::steady_clock;
  static std::mutex mutex;
  static std::optional<Clock::time_point> taken;
  static bool answer = false;
  const std::lock_guard lock(mutex);
  const Clock::time_point now = Clock::now();
  if (taken && now >= *taken && now - *taken < std::chrono::seconds(5)) return answer;
  if (taken && now < *taken) return answer;
  answer = windows::overloaded(one_minute_load(), available_processors());
  taken = now;
  return answer;
}

}  // namespace kelp::tooling::perf_warn::runq
