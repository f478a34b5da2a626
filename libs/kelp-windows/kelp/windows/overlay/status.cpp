/*
 * Holds what an overlay reports and what is asked of it, with a separate mutex for each group of
 * values. Getters return copies made under the lock. Requests gather in one record until
 * `take_requests` empties it; storing one does not call the waker, which `wake` does separately.
 */
#include "kelp/windows/overlay/status.h"

#include <cstdio>
#include <utility>

namespace kelp::windows::overlay {

std::optional<std::string> OverlayStatus::last_error() const {
  const std::lock_guard lock(error_mutex_);
  return last_error_;
}

void OverlayStatus::set_last_error(std::optional<std::string> error) {
  const std::lock_guard lock(error_mutex_);
  last_error_ = std::move(error);
}

std::optional<std::string> OverlayStatus::description() const {
  const std::lock_guard lock(description_mutex_);
  return description_;
}

void OverlayStatus::set_description(std::optional<std::string> description) {
  const std::lock_guard lock(description_mutex_);
  description_ = std::move(description);
}

OverlayStatus::Waker OverlayStatus::waker() const {
  const std::lock_guard lock(waker_mutex_);
  return waker_;
}

void OverlayStatus::set_waker(Waker waker) {
  const std::lock_guard lock(waker_mutex_);
  waker_ = std::move(waker);
}

void OverlayStatus::wake() const {
  // The waker may take locks of its own; it runs with this one released.
  const Waker w = waker();
  // Both the waker and the function it holds may be empty; then nothing happens.
  if (w && *w) (*w)();
}

std::array<std::uint8_t, 3> OverlayStatus::capabilities() const {
  const std::lock_guard lock(capabilities_mutex_);
  return capabilities_;
}

void OverlayStatus::set_capabilities(std::array<std::uint8_t, 3> values) {
  const std::lock_guard lock(capabilities_mutex_);
  capabilities_ = values;
}

void OverlayStatus::set_pointer_capability(std::uint8_t value) {
  const std::lock_guard lock(capabilities_mutex_);
  capabilities_[2] = value;
}

// `change` runs with the lock held, so fields set in one call are taken together.
void OverlayStatus::request(const std::function<void(OverlayRequests&)>& change) {
  const std::lock_guard lock(requests_mutex_);
  change(requests_);
}

// Taking and clearing under one lock means a request made meanwhile lands in this record or the
// next, not in both.
OverlayRequests OverlayStatus::take_requests() {
  const std::lock_guard lock(requests_mutex_);
  return std::exchange(requests_, OverlayRequests{});
}

// True only if no redraw was pending: three calls in a row give true, false, false, and the next
// after a take gives true again.
bool OverlayStatus::request_redraw() {
  const std::lock_guard lock(requests_mutex_);
  return !std::exchange(requests_.redraw, true);
}

// The last error, the waker and pending requests stay as they are.
void OverlayStatus::reset() {
  set_capabilities({0, 0, 0});
  set_description(std::nullopt);
  set_state(OverlayState::NeverCreated);
}

void report_failure(OverlayStatus& status, const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "kelp: overlay %s can't show: %s\n", name.c_str(), reason.c_str());
  // The reason is stored before the state turns to `Failed`, so it is in place by then.
  status.set_last_error(reason);
  status.set_state(OverlayState::Failed);
}

}  // namespace kelp::windows::overlay
