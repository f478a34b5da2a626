#pragma once
// The record an overlay shares with the application's handle to it: how its
// creation went, why it last failed, what it draws with, how to wake its
// host, and what the platform could give it. Each field has its own lock,
// taken briefly; the state byte is written by the UI thread only.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kelp/windows/overlay/requests.h"

namespace kelp::windows::overlay {

enum class OverlayState : std::uint8_t { NeverCreated = 0, Ready = 1, Failed = 2 };

class OverlayStatus {
 public:
  using Waker = std::shared_ptr<const std::function<void()>>;

  OverlayState state() const { return state_.load(); }
  void set_state(OverlayState state) { state_.store(state); }

  std::optional<std::string> last_error() const;
  void set_last_error(std::optional<std::string> error);

  std::optional<std::string> description() const;
  void set_description(std::optional<std::string> description);

  // The host's waker, called by the application after it queued a request
  // and by the watch threads when the overlay's connection has events.
  Waker waker() const;
  void set_waker(Waker waker);
  // Calls the waker, if one is installed, outside the lock that guards it.
  void wake() const;

  std::array<std::uint8_t, 3> capabilities() const;
  void set_capabilities(std::array<std::uint8_t, 3> values);
  // The third capability alone: whether the X11 pointer watch runs.
  void set_pointer_capability(std::uint8_t value);

  // Any thread: changes the queued requests under their lock; the caller
  // wakes the host afterwards.
  void request(const std::function<void(OverlayRequests&)>& change);
  // UI thread: takes every queued request, leaving an unchanged record.
  OverlayRequests take_requests();
  // Any thread: sets the redraw request; true when it was not set yet (the
  // caller then wakes the host: a burst of requests costs one wake).
  bool request_redraw();
  // UI thread, when the overlay's host goes: what the status published is
  // neutral again (never created, no description, no capabilities).
  void reset();

 private:
  std::atomic<OverlayState> state_{OverlayState::NeverCreated};
  mutable std::mutex error_mutex_;
  std::optional<std::string> last_error_;
  mutable std::mutex description_mutex_;
  std::optional<std::string> description_;
  mutable std::mutex waker_mutex_;
  Waker waker_;
  mutable std::mutex capabilities_mutex_;
  std::array<std::uint8_t, 3> capabilities_{0, 0, 0};
  mutable std::mutex requests_mutex_;
  OverlayRequests requests_;
};

// The application's handle to one overlay: every change is queued in the
// overlay's status and wakes its host.
class OverlayHandle {
 public:
  explicit OverlayHandle(std::shared_ptr<OverlayStatus> status) : status_(std::move(status)) {}
  const std::shared_ptr<OverlayStatus>& status() const { return status_; }
  void request(const std::function<void(OverlayRequests&)>& change) const {
    status_->request(change);
    status_->wake();
  }
  void show() const { request([](OverlayRequests& r) { r.visibility = Visibility::Show; }); }
  void hide() const { request([](OverlayRequests& r) { r.visibility = Visibility::Hide; }); }
  void set_input(InputMode mode) const { request([mode](OverlayRequests& r) { r.input = mode; }); }
  // Posts one message to the overlay's inbox and wakes its host, which runs
  // it against the overlay's state.
  void send(AppMessage message) const {
    request([&message](OverlayRequests& r) { r.messages.push_back(std::move(message)); });
  }
  // Asks the overlay for a frame; wakes its host only when no request was
  // waiting already.
  void request_redraw() const {
    if (status_->request_redraw()) status_->wake();
  }
  // Asks the compositor for the keyboard (an overlay declared to take it).
  void focus_keyboard() const { request([](OverlayRequests& r) { r.focus_keyboard = true; }); }
  // Moves an overlay placed under the pointer to the display the pointer is on now.
  void follow_pointer() const { request([](OverlayRequests& r) { r.follow_pointer = true; }); }

 private:
  std::shared_ptr<OverlayStatus> status_;
};

// Records a failure to create or show the overlay `name`: prints it, keeps
// the reason and marks the overlay failed.
void report_failure(OverlayStatus& status, const std::string& name, const std::string& reason);

}  // namespace kelp::windows::overlay
