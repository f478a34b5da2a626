// The window host's step before the loop sleeps: handing files dragged over
// the window to the runtime, finishing the launch once the first frame
// reached the screen, carrying out a pending show, and running what a window
// that does not show still has to handle.

#include <algorithm>

#include "kelp/input/drop/batch.h"
#include "kelp/input/drop/drop.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/runtime/timing/host_glue.h"
#include "kelp/tooling/perf_warn/launch.h"
#include "kelp/windows/window/host.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows {

using runtime::timing::monotonic_now;

namespace {
constexpr auto kWatchdogLimit = std::chrono::seconds(2);
// While files are dragged over a window the pointer is polled this often.
constexpr auto kDragPoll = std::chrono::milliseconds(16);
}  // namespace

std::optional<el::Point> WindowHost::drag_position() {
  if (!drag_observer_) drag_observer_ = std::make_unique<DragObserver>();
  return drag_observer_->position(*window_);
}

void WindowHost::file_drags(EventLoop& loop) {
  if (!window_ || !visible_) {
    drops_.clear();
    drag_observer_.reset();
    drag_point_.reset();
    return;
  }
  using input::file_drag::BatchKind;
  bool queued = false;
  for (input::file_drag::FileDragBatch& batch : std::exchange(drops_, {})) {
    queued = true;
    // A hover starts the pointer probe; a cancel or a drop ends it, a drop
    // landing where the probe last saw the pointer when it has no answer now.
    std::optional<el::Point> at;
    if (batch.kind == BatchKind::hovered) {
      drag_point_ = drag_position().value_or(runtime_->input.pointer.pos);
      at = drag_point_;
    } else if (batch.kind == BatchKind::dropped) {
      at = drag_position().value_or(drag_point_.value_or(runtime_->input.pointer.pos));
    }
    if (batch.kind != BatchKind::hovered) {
      drag_observer_.reset();
      drag_point_.reset();
    }
    input::file_drag::deliver(*runtime_, {std::move(batch)}, at);
  }
  if (!queued && drag_observer_) {
    const std::optional<el::Point> at = drag_observer_->position(*window_);
    if (at) {
      drag_point_ = at;
      queued = input::drop::hover_move(*runtime_, at);
    }
  }
  if (!queued) return;
  if (occluded_ || minimized()) {
    frame_without_drawing();
    sync(loop);
  } else {
    request_redraw();
  }
}

bool WindowHost::step(EventLoop& loop) {
  // 1. Files dragged over the window.
  file_drags(loop);
  // 3.
  launch_and_show(loop);
  // A dialog that cannot show is answered now; one the back end shows may have its answer.
  refuse_hidden_dialog();
  poll_file_dialog();
  // 5.
  hidden_input(loop);
  // 6.
  push_accessibility();
  return false;
}

void WindowHost::hidden_input(EventLoop& loop) {
  if (!started_ || closed_ || (window_ && visible_)) return;
  // Shortcuts, focus changes and drops still work while nothing shows: what
  // waits for them runs without a frame being drawn.
  const auto wants_frame = [](const runtime::QueuedEvent& queued) {
    switch (queued.event.kind) {
      case runtime::EventKind::window_focus:
      case runtime::EventKind::focus_lost:
      case runtime::EventKind::key_press:
      case runtime::EventKind::key:
      case runtime::EventKind::key_release:
      case runtime::EventKind::file_drop:
      case runtime::EventKind::file_dialog_result:
        return true;
      default:
        return false;
    }
  };
  if (std::ranges::none_of(runtime_->events.records(), wants_frame)) return;
  drag_out_->deliver(*runtime_);
  runtime_->frame(0.0, 1.0 / 120.0);
  requests_.drain(*runtime_);
  sync(loop);
}

void WindowHost::launch_and_show(EventLoop& loop) {
  if (!window_) return;
  confirm_first_present();
  const Instant now = monotonic_now();
  // 3a. Until the first frame is presented, the launch waits for its deadline.
  if (!first_frame_presented_ || (launched_ && !show_pending_)) {
    if (launch_deadline_ && now >= *launch_deadline_ && !launch_callback_fired_) launch_ready();
    return;
  }
  // 3b. The first frame is on screen.
  const bool was_pending = show_pending_;
  first_frame_presented_ = true;
  show_pending_ = false;
  watchdog_.reset();
  if (!launched_ && spec_.locked_until_launch) {
    const Points min = minimum_size(spec_);
    window_->set_min_inner_size(platform::LogicalSize{min.width, min.height});
    window_->set_max_inner_size(spec_.max_size ? std::optional<platform::Size>(platform::LogicalSize{
                                                     spec_.max_size->width, spec_.max_size->height})
                                               : std::nullopt);
  }
  shared_->launched.store(true, std::memory_order_release);
  static_cast<void>(shared_->take_launch_failure());
  launched_ = true;
  if (!launch_callback_fired_) launch_ready();
  if (was_pending) {
    apply_placement(loop);
    if (!window_) create(loop, std::nullopt, true);
    const bool pending = glue::pending_work(*runtime_);
    if (window_) {
      hidden_check_.reset();
      if (!visible_) {
        if (!pending && first_frame_presented_) {
          make_visible_now();
        } else {
          if (pending) first_frame_presented_ = false;
          show_pending_ = true;
          if (!watchdog_) watchdog_ = Watchdog{.next_check = now, .deadline = now + kWatchdogLimit};
          request_redraw();
        }
      } else {
        if (pending) request_redraw();
        make_visible_now();
      }
    }
    sync(loop);
  }
  publish();
}

void WindowHost::launch_ready() {
  launch_callback_fired_ = true;
  if (spec_.on_launch_ready) spec_.on_launch_ready(shared_);
  // The harness that times the start waits for this record.
  tooling::perf_warn::launch::report();
}

void WindowHost::push_accessibility() {
  if (window_ && a11y_.is_open()) a11y_.push_update(*runtime_);
}

void WindowHost::tell_accessibility() {
  if (!window_) return;
  a11y::atspi::Frame frame{.focused = window_focused_};
  if (const std::optional<platform::PhysicalPosition> at = window_->inner_position()) {
    frame.origin = std::array<std::int32_t, 2>{static_cast<std::int32_t>(at->x), static_cast<std::int32_t>(at->y)};
  }
  if (const std::optional<platform::PhysicalPosition> at = window_->outer_position()) {
    const platform::PhysicalSize size = window_->outer_size();
    frame.outer =
        std::array<std::int32_t, 4>{static_cast<std::int32_t>(at->x), static_cast<std::int32_t>(at->y),
                                    static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)};
  }
  a11y_.set_frame(frame);
}

void WindowHost::user_event(EventLoop& loop, WakeEvent event) {
  stats_.woken_since_redraw = true;
  if (!started_) return;
  if (event.kind != WakeKind::plain && window_) timer_redraw_ = false;
  switch (event.kind) {
    case WakeKind::inbox:
      if (app_) {
        pump_window(loop, true);
      } else if (requests_.deliver(*runtime_) && window_) {
        // Clipboard answers this window asked for.
        request_redraw();
      }
      break;
    case WakeKind::redraw:
      // The desktop's preference changed: the window shows it at once.
      if (appearance_->take_changed() && window_ && apply_appearance()) {
        request_redraw();
      } else if (displayed_ && !paced_redraw_ && (runtime_->animating || runtime_->wake_handle->requested()) &&
                 visible_ && !occluded_) {
        request_redraw();
      }
      break;
    case WakeKind::command:
      if (const auto* command = std::any_cast<WindowCommand>(&event.payload)) this->command(loop, *command);
      sync(loop);
      break;
    case WakeKind::focus:
      if (window_ && visible_) {
        if (minimized()) window_->set_minimized(false);
        if (loop.is_wayland()) {
          window_->request_user_attention(false);
        } else {
          window_->focus_window();
        }
      }
      break;
    case WakeKind::move:
      if (const auto* position = std::any_cast<platform::PhysicalPosition>(&event.payload)) {
        placement_.reset();
        requested_position_ = *position;
        if (window_ && !loop.is_wayland()) window_->set_outer_position(*position);
      }
      break;
    case WakeKind::keep_above:
      if (const auto* above = std::any_cast<bool>(&event.payload)) {
        spec_.keep_above = *above;
        if (window_ && !loop.is_wayland()) {
          window_->set_window_level(*above ? platform::WindowLevel::AlwaysOnTop : platform::WindowLevel::Normal);
        }
      }
      break;
    case WakeKind::placement:
      if (const auto* placement = std::any_cast<overlay::PositionMode>(&event.payload)) set_placement(loop, *placement);
      break;
    case WakeKind::accessibility:
      // Requests an assistive technology made; a queued one needs a frame.
      if (window_ && a11y_.is_open() && a11y_.handle_events(*runtime_, applied_title_)) request_redraw();
      break;
    case WakeKind::size:
      if (const auto* request = std::any_cast<SizeRequest>(&event.payload)) {
        request_size(*request);
        if (visible_) request_redraw();
        sync(loop);
      }
      break;
    default:
      break;
  }
  publish();
}

void WindowHost::new_events(EventLoop& loop, const WakeCause& cause) {
  // 1. Statistics.
  stats_.counters.loop_turns += 1;
  if (std::holds_alternative<TimerReached>(cause) || std::holds_alternative<PollWake>(cause))
    stats_.counters.wakes += 1;
  if (const auto* timer = std::get_if<TimerReached>(&cause); timer && timer->requested > timer->start) {
    stats_.woken_since_redraw = true;
  }
  const Instant now = monotonic_now();
  static_cast<void>(stats_.report(now));
  // 2. The first-frame watchdog.
  if (watchdog_) {
    if (now < watchdog_->deadline) {
      if (now >= watchdog_->next_check) {
        watchdog_->next_check = now + pacing::tick;
        request_redraw();
      }
    } else {
      watchdog_.reset();
      if (launched_) {
        first_frame_presented_ = true;
        const bool was_pending = std::exchange(show_pending_, false);
        if (was_pending && window_) make_visible_now();
        sync(loop);
        request_redraw();
      } else {
        const std::lock_guard lock(shared_->mutex);
        shared_->launch_failure = "launcher first frame was not ready within two seconds";
      }
    }
  }
  // 3. The next attempt after a draw without a frame texture.
  if (next_draw_ && now >= *next_draw_) {
    next_draw_.reset();
    occluded_ = false;
    if (visible_) request_redraw();
  }
  // The frame period of a window drawing on is over.
  if (paced_redraw_ && now >= *paced_redraw_) {
    paced_redraw_.reset();
    if (window_ && visible_) request_redraw();
  }
  // 4. A hidden window looks again 250 ms after its check was armed.
  if (window_ && !visible_ && hidden_check_ && now >= *hidden_check_ + pacing::poll) {
    hidden_check_.reset();
    request_redraw();
  }
  // 5.
  if (std::holds_alternative<WaitCancelled>(cause) || std::holds_alternative<InitWake>(cause)) return;
  // 6. The frame deadline.
  const std::optional<Instant> deadline = pacing::frame_deadline(glue::times(*runtime_));
  if (!deadline || now < *deadline) return;
  if (window_ && visible_ && !occluded_ && !minimized()) {
    if (!next_draw_ || watchdog_) timer_wake(loop);
  } else {
    run_undrawn();
    sync(loop);
  }
}

void WindowHost::timer_wake(EventLoop& loop) {
  // A window that shows its settled last frame asks the runtime first: the
  // frame callback alone may find that nothing needs drawing.
  if (!idle_ || !retained_) {
    timer_redraw_ = true;
    request_redraw();
    return;
  }
  const runtime::IdleAnswer answer = runtime::poll_idle(*runtime_);
  if (answer == runtime::IdleAnswer::Busy) {
    timer_redraw_ = true;
    request_redraw();
    return;
  }
  requests_.drain(*runtime_);
  sync(loop);
  if (answer == runtime::IdleAnswer::Idle) {
    merge_wakes();
    return;
  }
  // The callback already ran at this frame time: the frame that draws what
  // it changed does not run it again. A window that went away meanwhile
  // only keeps the wakes it asked for.
  runtime::hold_callback(*runtime_, visible_);
  if (visible_) {
    timer_redraw_ = true;
    request_redraw();
  }
}

std::optional<Instant> WindowHost::next_wake() {
  std::optional<Instant> earliest;
  const auto offer = [&](std::optional<Instant> candidate) {
    if (candidate && (!earliest || *candidate < *earliest)) earliest = candidate;
  };
  offer(pacing::frame_deadline(glue::times(*runtime_)));
  if (watchdog_) offer(watchdog_->next_check);
  if (!launch_callback_fired_) offer(launch_deadline_);
  // A first frame that was presented is looked at again until the device has done its work.
  if (first_present_done_) offer(monotonic_now() + pacing::tick);
  offer(next_draw_);
  offer(paced_redraw_);
  if (window_ && !visible_ && hidden_check_) offer(*hidden_check_ + pacing::poll);
  if (window_ && visible_ && drag_observer_) offer(monotonic_now() + kDragPoll);
  return earliest;
}

}  // namespace kelp::windows
