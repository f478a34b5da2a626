#pragma once
// Per-surface counters of redraws, presents, failed acquisitions and loop
// turns, turned once a second into rates that the tooling reads, with a
// one-time warning when a surface spins without pacing. Also the launch
// observer that hears when a window begins GPU set-up and first presents.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kelp/windows/any_host.h"

namespace kelp::windows {

// How the host currently paces the surface.
struct PacingMode {
  enum class Tag : std::uint32_t { idle = 0, display_link = 1, unpaced = 2, vsync = 3, display_link_failed = 4 };
  Tag tag = Tag::idle;
  std::int32_t code = 0;  // only for display_link_failed
  std::string text() const;
  bool operator==(const PacingMode&) const = default;
};

// The nine counters, in their fixed order.
struct SurfaceCounters {
  std::uint64_t redraws = 0;
  std::uint64_t unpaced = 0;
  std::uint64_t presents = 0;
  std::uint64_t skipped = 0;
  std::uint64_t occluded = 0;
  std::uint64_t timeouts = 0;
  std::uint64_t outdated = 0;
  std::uint64_t loop_turns = 0;
  std::uint64_t wakes = 0;
  std::array<std::uint64_t, 9> values() const {
    return {redraws, unpaced, presents, skipped, occluded, timeouts, outdated, loop_turns, wakes};
  }
  static SurfaceCounters from(const std::array<std::uint64_t, 9>& v) {
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
  }
  bool operator==(const SurfaceCounters&) const = default;
};

// Shared between the host and the tooling's final report.
struct SurfaceShared {
  std::mutex mutex;
  std::string name;
  PacingMode pacing;
  std::optional<Instant> last_report;
  Instant started{};  // when the counting began
  SurfaceCounters totals;
  SurfaceCounters rates;
};

struct SurfaceSnapshot {
  std::string name;
  PacingMode pacing;
  std::optional<Instant> last_report;
  SurfaceCounters totals;
  SurfaceCounters rates;
  // The one-line summary: the surface's name, its rates, totals and pacing.
  std::string text() const;
};

// "{name}: {} redraws/s ({} unpaced), {} presents/s, {} failed acquires/s
// (occluded {}, timeout {}, outdated {}), {} skipped/s, {} loop turns/s ({}
// wakes); totals {} presents, {} failed, {} skipped; pacing: {mode}".
std::string summary_line(const std::string& name, const SurfaceCounters& rates, const SurfaceCounters& totals,
                         const PacingMode& pacing);

class SurfaceStats {
 public:
  SurfaceStats(std::string name, std::shared_ptr<SurfaceShared> shared, Instant now);

  void set_pacing(PacingMode mode);
  // `paced`: the host's pacing asked for this frame.
  void redraw(bool paced, Instant now);
  void presented(Instant now);
  // Publishes the totals; once a second or more after the last report also the
  // rates, and the spin warning (printed, and returned) once per surface.
  std::optional<std::string> report(Instant now);
  static SurfaceSnapshot snapshot(SurfaceShared& shared, Instant now);

  // Counted directly by the hosts and the acquire step, then reported.
  SurfaceCounters counters;
  bool woken_since_redraw = false;

  const PacingMode& pacing() const { return pacing_; }

 private:
  std::string report_line() const;  // under the shared lock

  PacingMode pacing_;
  Instant last_report_;
  std::shared_ptr<SurfaceShared> shared_;
  SurfaceCounters previous_;
  std::uint32_t spin_seconds_ = 0;
  bool spin_warned_ = false;
};

// Told phase 0 when a window starts its GPU set-up and phase 1 at the first
// present after that.
class LaunchObserver {
 public:
  virtual ~LaunchObserver() = default;
  virtual void launch_phase(int phase) = 0;
};

// Installs the process's observer; false (and the observer dropped) when one is already installed.
bool set_launch_observer(std::unique_ptr<LaunchObserver> observer);
// Called just before a window or overlay surface starts its GPU set-up.
void notify_gpu_setup();
// When the GPU set-up whose first present is still awaited began; none once a
// surface of the process presented.
std::optional<Instant> first_present_awaited_since();
// Called right after each present.
void notify_first_present();

}  // namespace kelp::windows
