/*
 * Answers from a reading shared by all threads: a mutex guards the last answer and its time, and a
 * call arriving within five seconds gets that answer without touching the system.
 */
#include "kelp/tooling/perf_warn/runq.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "base/available_processors.h"
#include "kelp/windows/telemetry_env.h"

namespace kelp::tooling::perf_warn::runq {
namespace {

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
  // An unknown processor count is taken as one.
  answer = windows::overloaded(one_minute_load(), base::available_processors().value_or(1));
  taken = now;
  return answer;
}

}  // namespace kelp::tooling::perf_warn::runq
