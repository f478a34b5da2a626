/*
 * Runs the hosts' idle pass and their final teardown, skipping empty slots in every walk.
 */
#include "kelp/runtime/windows.h"

namespace kelp::windows {

void about_to_wait(Pump& pump, EventLoop& loop) {
  loop.apply_pending_cursors();
  bool poll = false;
  for (const auto& host : pump.hosts) {
    // The `|=` does not short-circuit, so a host still steps after an earlier one asked to poll.
    if (host) poll |= host->step(loop);
  }
  std::optional<Instant> earliest;
  // Wake times are read in a second walk, once every host has stepped.
  for (const auto& host : pump.hosts) {
    if (!host) continue;
    const std::optional<Instant> wake = host->next_wake();
    if (wake && (!earliest || *wake < *earliest)) earliest = wake;
  }
  if (poll) return loop.set_wait({.kind = Wait::Kind::poll});
  if (earliest) return loop.set_wait({.kind = Wait::Kind::until, .until = earliest});
  loop.set_wait({.kind = Wait::Kind::next_event});
}

void exiting(Pump& pump, EventLoop& loop) {
  // A requested exit skips the close callbacks but not the teardown.
  if (!loop.exit_requested()) {
    for (const auto& host : pump.hosts) {
      if (host) host->close_requested();
    }
  }
  for (const auto& host : pump.hosts) {
    if (host) host->destroy();
  }
  pump.hosts.clear();
  loop.stop_clipboard_worker();
}

}  // namespace kelp::windows
