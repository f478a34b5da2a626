/*
 * Passes the event loop's callbacks on to a list of window and overlay hosts and keeps that list
 * in order. The first resumed call runs the start function and builds the declared windows; from
 * then on callbacks mostly end in pump, which opens pending windows, empties the slots of closed
 * hosts and decides about exiting, in that order. A host is addressed by its position in the list,
 * so a closed host leaves an empty slot and new ones are appended. loop_exiting takes everything
 * down.
 */
#include "kelp/windows/registry.h"

#include "kelp/windows/choose_window.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include "base/fatal.h"
#include "base/quoted.h"
#include "kelp/runtime/events/input_stamp.h"

namespace kelp::windows {

// fetch_add returns the value before the addition, so the first stamp is 1 and callers on
// different threads get different stamps.
std::uint64_t next_hidden_stamp() {
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1);
}

Windows::Windows(StartFn start, std::unique_ptr<AppData> app, AppLink& handle, RegistryServices& services)
    : pending_init_(std::move(start)), app_(std::move(app)), handle_(handle), services_(services) {}

Windows::~Windows() = default;

void Windows::new_events(EventLoop& loop, const WakeCause& cause) {
  each_host([&](AnyHost& h) { h.new_events(loop, cause); });
  // Before the start function has run there are no hosts, and pump would take that as a reason to
  // exit.
  if (!pending_init_) pump(loop);
}

void Windows::window_event(EventLoop& loop, WindowId id, const WindowEvent& event) {
  // The list must not grow while it is walked. Windows declared by a handler wait in the pending
  // list until the pump after the loop.
  for (auto& host : hosts_) {
    if (!host || !host->owns_window(id)) continue;
    if (is_input(event.kind)) {
      // The thread's input stamp holds this event's arrival while its host
      // handles it, and what it held before once the host is done.
      const runtime::StampScope stamp(runtime::stamp_of(runtime::timing::monotonic_now()));
      host->window_event(loop, id, event);
    } else {
      host->window_event(loop, id, event);
    }
    break;
  }
  pump(loop);
}

void Windows::user_event(EventLoop& loop, WakeEvent event) {
  switch (event.kind) {
    case WakeKind::activate:
      activate(loop);
      return;
    case WakeKind::timer:
      timer(loop);
      return;
    default:
      // An index past the list or at an empty slot is dropped unread.
      if (AnyHost* target = host(event.host)) target->user_event(loop, std::move(event));
      pump(loop);
  }
}

// Answers a request to bring the application forward. Hosts may take the request themselves; if
// none does, their inboxes are emptied and one window is chosen to be shown.
void Windows::activate(EventLoop& loop) {
  const auto showing_now = [&] {
    bool showing = false;
    each_host([&](AnyHost& h) {
      const HostStatus s = h.status();
      showing |= s.eligible && s.showing;
    });
    return showing;
  };
  const bool showing = showing_now();
  bool taken = false;
  // The |= has no short circuit, so the hosts after one that takes the request are still told.
  // They are all given the state from before the first handler ran.
  each_host([&](AnyHost& h) { taken |= h.activate(loop, showing); });
  if (taken || loop.exiting()) return pump(loop);
  // Done before the statuses are read, so that messages still waiting can change them.
  each_host([&](AnyHost& h) { h.pump_inbox(loop); });
  if (loop.exiting()) return pump(loop);

  // While one shows nothing is restored; else a minimized window first, else
  // the one hidden last, else the first that holds the application open.
  std::vector<WindowStatus> statuses;
  // Filled in step with statuses: empty slots are skipped in both, so the chosen index counts
  // living hosts and is not a position in hosts_.
  std::vector<AnyHost*> slots;
  each_host([&](AnyHost& h) {
    const HostStatus s = h.status();
    statuses.push_back({.stamp = s.last_hidden,
                        .live = s.eligible,
                        .veto = s.showing,
                        .preferred = s.minimized,
                        .fallback = s.blocks_exit});
    slots.push_back(&h);
  });
  const std::optional<std::size_t> at = choose_window(statuses);
  AnyHost* chosen = at ? slots[*at] : nullptr;
  if (chosen) chosen->show(loop);
  pump(loop);
}

// A host is woken with its own instant, not the current time. The work of about_to_wait follows,
// which also sets the loop's next sleep.
void Windows::timer(EventLoop& loop) {
  const Instant now = runtime::timing::monotonic_now();
  each_host([&](AnyHost& h) {
    const std::optional<Instant> wake = h.next_wake();
    if (wake && *wake <= now) h.new_events(loop, TimerReached{.start = *wake, .requested = *wake});
  });
  about_to_wait(loop);
  pump(loop);
}

void Windows::resumed(EventLoop& loop) {
  if (pending_init_) start_windows(loop);
}

std::unique_ptr<AnyHost> Windows::build(WindowDecl& declaration, std::size_t index, bool wayland, bool primary,
                                        OverlayList& overlays) {
  return declaration.build(HostInputs{.app = app_->clone(),
                                      .handle = handle_,
                                      .host_index = index,
                                      .wayland = wayland,
                                      .primary = primary,
                                      .overlays = overlays});
}

void Windows::adopt_overlays(EventLoop& loop, OverlayList& overlays) {
  for (auto& overlay : overlays) {
    // The size before push_back is the position the overlay is about to take, so attaching has to
    // come first.
    overlay->attach(handle_, hosts_.size());
    overlay->resumed(loop);
    hosts_.push_back(std::move(overlay));
  }
  overlays.clear();
}

void Windows::start_windows(EventLoop& loop) {
  // Taken out and cleared before the call, so that a later resumed starts nothing again and
  // create_pending is no longer held back.
  StartFn start = std::move(*pending_init_);
  pending_init_.reset();
  Declarations declared;
  StartContext context{.loop = loop, .windows = declared};
  start(context);

  if (auto checked = check_keys(declared); !checked) base::fatal("window keys: " + checked.error().message());
  // The shell's preferred key wins over the first declared window. If it matches no declaration,
  // no host is marked primary.
  std::optional<std::string> primary = preferred_key_;
  if (!primary && !declared.empty()) primary = std::string(declared.front()->key());

  // The new hosts replace the list, so each one's index is its position in it.
  OverlayList overlays;
  std::vector<std::unique_ptr<AnyHost>> built;
  for (auto& declaration : declared) {
    const bool is_primary = primary && declaration->key() == *primary;
    built.push_back(build(*declaration, built.size(), loop.is_wayland(), is_primary, overlays));
  }
  // A window its options ran offscreen left its slot empty.
  for (auto& host : built)
    if (host) host->resumed(loop);
  // Windows come first and overlays behind them: two windows with one overlay give positions 0, 1
  // and 2. Adding overlays earlier would shift the indexes the windows were built with.
  hosts_ = std::move(built);
  adopt_overlays(loop, overlays);
  services_.clear_incoming_links();
  services_.discard_parked_gpu();
  pump(loop);
}

void Windows::create_pending(EventLoop& loop) {
  // Before the start, a host added here would be lost when start_windows replaces the list.
  if (loop.exiting() || pending_init_) return;
  // Repeats until the pending list stays empty, since building or resuming a window may declare
  // another.
  while (true) {
    Declarations pending = take_pending_windows();
    if (pending.empty()) return;
    for (auto& declaration : pending) {
      bool open = false;
      each_host([&](AnyHost& h) { open |= h.key() == declaration->key(); });
      if (open) {
        std::fprintf(stderr, "kelp: a window keyed %s is already open\n", base::quoted(declaration->key()).c_str());
        continue;
      }
      OverlayList overlays;
      // Wake events address the host by the position it is appended at.
      auto host = build(*declaration, hosts_.size(), loop.is_wayland(), false, overlays);
      // Appended even when build returned nothing, which keeps the positions in step.
      hosts_.push_back(std::move(host));
      if (hosts_.back()) hosts_.back()->resumed(loop);
      adopt_overlays(loop, overlays);
    }
  }
}

void Windows::drop_closed() {
  for (auto& host : hosts_) {
    if (host && host->is_closed()) {
      host->destroy();
      // Emptied but not erased: erasing would move later hosts away from the index their wake
      // events carry.
      host.reset();
    }
  }
}

// Runs after the other two steps of pump, so a window just opened can hold the application open
// and one just closed cannot. With no hosts at all nothing blocks, and the loop is told to exit.
void Windows::exit_decision(EventLoop& loop) {
  if (loop.exiting()) each_host([](AnyHost& h) { h.destroy(); });
  bool blocked = false;
  each_host([&](AnyHost& h) { blocked |= h.blocks_exit(); });
  if (blocked) return;
  if (!loop.exiting()) {
    each_host([&](AnyHost& h) { h.close_requested(loop); });
    // Remembers that the hosts were asked to close, so loop_exiting does not ask them again.
    exit_asked_ = true;
    loop.exit();
  }
}

void Windows::pump(EventLoop& loop) {
  create_pending(loop);
  drop_closed();
  exit_decision(loop);
}

void Windows::about_to_wait(EventLoop& loop) {
  services_.serve_pending_cursors(loop);
  bool poll = false;
  each_host([&](AnyHost& h) { poll |= h.step(loop); });
  std::optional<Instant> earliest;
  // Read after all hosts have stepped, so an instant set during a step counts. Wakes at 30 ms and
  // 10 ms give 10 ms.
  each_host([&](AnyHost& h) {
    const std::optional<Instant> wake = h.next_wake();
    if (wake && (!earliest || *wake < *earliest)) earliest = wake;
  });
  // A host that wants to go on at once outweighs any wake instant.
  if (poll) return loop.set_control_flow({.kind = ControlFlow::Kind::poll});
  if (earliest) return loop.set_control_flow({.kind = ControlFlow::Kind::wait_until, .until = earliest});
  loop.set_control_flow({.kind = ControlFlow::Kind::wait});
}

// Runs in separate passes: all hosts release their presentation before one is asked to close, and
// all are asked before one is destroyed. The clipboard is shut down after the hosts are gone.
void Windows::loop_exiting(EventLoop& loop) {
  each_host([](AnyHost& h) { h.release_presentation(); });
  if (!exit_asked_) each_host([&](AnyHost& h) { h.close_requested(loop); });
  each_host([](AnyHost& h) { h.destroy(); });
  hosts_.clear();
  services_.shutdown_clipboard();
}

}  // namespace kelp::windows
