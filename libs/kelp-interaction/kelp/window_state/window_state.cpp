/*
 * Gives a window its wake deadlines, link opening and wheel gestures by handing its own records to
 * the runtime's free functions. The wheel calls share one gesture record and one time source, and
 * beginning or cancelling a gesture also looks at the wheel events still in the event queue.
 */
#include "kelp/window_state/window_state.h"

#include <chrono>
#include <iostream>
#include <utility>

#include "kelp/runtime/frame/wake_deadlines.h"
#include "kelp/open_url/collect_requests.h"

namespace kelp::window_state {
namespace {

// Wheel events carry the id of their gesture in their word.
runtime::QueuedWheel queued_wheel(const runtime::EventQueue& events, std::uint64_t id) {
  // Starts as for a queue without wheel events. Both flags end up false when the queued wheel
  // events belong to other gestures than `id`.
  runtime::QueuedWheel q{.current_id = false, .none = true};
  for (const runtime::QueuedEvent& r : events.records()) {
    if (r.event.kind != runtime::EventKind::wheel) continue;
    q.none = false;
    q.current_id |= r.event.word == id;
  }
  return q;
}

// In seconds on both paths: the stored `clock` on virtual time, else the steady time elapsed since
// `start_instant`.
double now_of(const WindowState& w) {
  if (!w.start_instant) return w.clock;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - *w.start_instant).count();
}

}  // namespace

void WindowState::add_wake_deadlines(std::span<const runtime::WakeAfter> durations, double base) {
  runtime::insert_wake_deadlines(wake_deadlines, durations, base);
}

void WindowState::open_urls(std::vector<std::string> urls) {
  // The input service's opener.
  class ServiceOpener final : public kelp::open_url::UrlOpener {
   public:
    explicit ServiceOpener(WindowState& w) : w_(w) {}
    std::expected<void, base::Error> open(const std::string& url) override {
      return w_.services.input->open_url(w_, url);
    }

   private:
    WindowState& w_;
  };
  // Borrows the window by reference and lives on this stack frame, so it must not be kept past the
  // call.
  ServiceOpener opener(*this);
  kelp::open_url::collect_requests(std::move(urls), opens_links, opened_urls, opener, std::cerr);
}

std::uint64_t WindowState::wheel_begin() {
  return runtime::wheel_begin(wheel, now_of(*this), queued_wheel(events, wheel.id));
}

void WindowState::wheel_end() { runtime::wheel_end(wheel, now_of(*this)); }

void WindowState::wheel_cancel() { runtime::wheel_cancel(wheel, queued_wheel(events, wheel.id)); }

}  // namespace kelp::window_state
