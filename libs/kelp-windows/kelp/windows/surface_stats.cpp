/*
 * Keeps a surface's running counters and publishes them for other readers. The owner changes its
 * counters without a lock, and report() copies them into the mutex-guarded shared block, adding
 * rates once at least a second has passed since the last rate report. Readers go through
 * snapshot(), which touches only that block. Separately, process-wide atomics track one wait, from
 * GPU set-up to the next present, and tell a single installed observer about both ends.
 */
#include "kelp/windows/surface_stats.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kelp::windows {
namespace {

double seconds_between(Instant from, Instant to) {
  if (to <= from) return 0.0;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
  // Whole seconds and the remainder are converted apart, so a long interval keeps its sub-second
  // precision in the double.
  return static_cast<double>(ns / 1'000'000'000) + static_cast<double>(ns % 1'000'000'000) / 1e9;
}

// Halves away from zero, negative values to 0, saturating.
std::uint64_t rate_of(std::uint64_t now, std::uint64_t before, double seconds) {
  // The smaller count is subtracted from the larger, since an unsigned difference would wrap if a
  // counter had gone down.
  const double diff = now >= before ? static_cast<double>(now - before) : -static_cast<double>(before - now);
  const double r = std::round(diff / seconds);
  // Written as a negated test so that NaN, which 0 divided by 0 seconds gives, also ends as 0.
  if (!(r > 0.0)) return 0;
  // The bound is 2^64; converting a double that large to the integer type would be undefined.
  if (r >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(r);
}

// Skipped frames are counted apart and are not failures here.
std::uint64_t failures(const SurfaceCounters& c) { return c.occluded + c.timeouts + c.outdated; }

}  // namespace

std::string PacingMode::text() const {
  switch (tag) {
    case Tag::idle: return "idle";
    case Tag::display_link: return "display link";
    case Tag::unpaced: return "unpaced";
    case Tag::vsync: return "vsync";
    case Tag::display_link_failed: return "display link failed (" + std::to_string(code) + ")";
  }
  // Reached only when the tag holds a value outside the enumerators.
  return "idle";
}

// The report clock starts at creation, so the first rates need a full second from here.
SurfaceStats::SurfaceStats(std::string name, std::shared_ptr<SurfaceShared> shared, Instant now)
    : last_report_(now), shared_(std::move(shared)) {
  const std::lock_guard lock(shared_->mutex);
  shared_->name = std::move(name);
  shared_->started = now;
}

// The mode is kept twice: pacing() reads the owner's copy without the lock, snapshots read the
// shared one.
void SurfaceStats::set_pacing(PacingMode mode) {
  pacing_ = mode;
  const std::lock_guard lock(shared_->mutex);
  shared_->pacing = mode;
}

void SurfaceStats::redraw(bool paced, Instant now) {
  ++counters.redraws;
  // A wake excuses one redraw only: the flag is cleared below by every redraw, paced or not.
  if (!paced && !woken_since_redraw) ++counters.unpaced;
  woken_since_redraw = false;
  report(now);
}

void SurfaceStats::presented(Instant now) {
  ++counters.presents;
  report(now);
}

std::string summary_line(const std::string& name, const SurfaceCounters& r, const SurfaceCounters& t,
                         const PacingMode& pacing) {
  using std::to_string;
  return name + ": " + to_string(r.redraws) + " redraws/s (" + to_string(r.unpaced) + " unpaced), " +
         to_string(r.presents) + " presents/s, " + to_string(failures(r)) + " failed acquires/s (occluded " +
         to_string(r.occluded) + ", timeout " + to_string(r.timeouts) + ", outdated " + to_string(r.outdated) +
         "), " + to_string(r.skipped) + " skipped/s, " + to_string(r.loop_turns) + " loop turns/s (" +
         to_string(r.wakes) + " wakes); totals " + to_string(t.presents) + " presents, " + to_string(failures(t)) +
         " failed, " + to_string(t.skipped) + " skipped; pacing: " + pacing.text();
}

std::string SurfaceSnapshot::text() const { return summary_line(name, rates, totals, pacing); }

// Takes no lock itself: report() calls it with the mutex held, and locking a std::mutex again on
// the same thread is undefined.
std::string SurfaceStats::report_line() const {
  return summary_line(shared_->name, shared_->rates, shared_->totals, shared_->pacing);
}

std::optional<std::string> SurfaceStats::report(Instant now) {
  const double seconds = seconds_between(last_report_, now);
  std::string line;
  {
    const std::lock_guard lock(shared_->mutex);
    // Totals go out on every call, before the early return, so snapshots see them between rate
    // reports.
    shared_->totals = counters;
    if (seconds < 1.0) return std::nullopt;
    const auto now_values = counters.values();
    const auto before = previous_.values();
    std::array<std::uint64_t, 9> rates{};
    for (std::size_t i = 0; i < rates.size(); ++i) rates[i] = rate_of(now_values[i], before[i], seconds);
    shared_->rates = SurfaceCounters::from(rates);
    shared_->last_report = now;
    const SurfaceCounters& r = shared_->rates;
    // Counts consecutive rate reports with 401 or more unpaced redraws or failed acquires per
    // second; one calmer report resets it to 0.
    spin_seconds_ = (r.unpaced >= 401 || failures(r) >= 401) ? spin_seconds_ + 1 : 0;
    line = report_line();
  }
  // Moved on only after a rate report, so the next rates span the whole interval since this one,
  // however many short calls fall between.
  previous_ = counters;
  last_report_ = now;
  if (spin_seconds_ < 2 || spin_warned_) return std::nullopt;
  spin_warned_ = true;
  std::string warning = "kelp: surface has spun for " + std::to_string(spin_seconds_) + " s, a bug in Kelp: " + line;
  std::fprintf(stderr, "%s\n", warning.c_str());
  return warning;
}

SurfaceSnapshot SurfaceStats::snapshot(SurfaceShared& shared, Instant now) {
  const std::lock_guard lock(shared.mutex);
  SurfaceSnapshot s{.name = shared.name, .pacing = shared.pacing, .last_report = shared.last_report,
                    .totals = shared.totals, .rates = {}};
  // Rates older than two seconds describe a surface that has since gone idle.
  if (shared.last_report && now - *shared.last_report <= std::chrono::seconds(2)) s.rates = shared.rates;
  // Before its first whole second the surface's rates are those of the time
  // it has counted so far.
  if (!shared.last_report) {
    // Six redraws counted 0.6 s after the start read as 10 per second.
    const double seconds = seconds_between(shared.started, now);
    if (seconds > 0) {
      std::array<std::uint64_t, 9> rates{};
      const auto totals = shared.totals.values();
      for (std::size_t i = 0; i < rates.size(); ++i) rates[i] = rate_of(totals[i], 0, seconds);
      s.rates = SurfaceCounters::from(rates);
    }
  }
  return s;
}

namespace {
std::atomic<bool> awaiting_first_present{false};
// The steady clock's count at the set-up that began the wait; read only while waiting.
std::atomic<Instant::rep> awaited_since{0};
std::atomic<LaunchObserver*> launch_observer{nullptr};
}  // namespace

bool set_launch_observer(std::unique_ptr<LaunchObserver> observer) {
  LaunchObserver* expected = nullptr;
  // Only the first installation swaps out the null pointer; a later observer is destroyed with its
  // unique_ptr.
  if (!launch_observer.compare_exchange_strong(expected, observer.get())) return false;
  observer.release();  // lives for the rest of the process
  return true;
}

void notify_gpu_setup() {
  // A set-up begun during a wait keeps the earlier time. The time is stored before the flag, so a
  // reader that sees the flag set finds a time already there.
  if (!awaiting_first_present.load()) awaited_since.store(std::chrono::steady_clock::now().time_since_epoch().count());
  awaiting_first_present.store(true);
  if (LaunchObserver* o = launch_observer.load()) o->launch_phase(0);
}

std::optional<Instant> first_present_awaited_since() {
  if (!awaiting_first_present.load()) return std::nullopt;
  return Instant(Instant::duration(awaited_since.load()));
}

void notify_first_present() {
  // The exchange lets exactly one present end the wait, even when several threads present at once.
  if (!awaiting_first_present.exchange(false)) return;
  if (LaunchObserver* o = launch_observer.load()) o->launch_phase(1);
}

}  // namespace kelp::windows
