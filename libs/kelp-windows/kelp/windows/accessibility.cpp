/*
 * Carries accessibility traffic between the adapter's thread and the UI thread. The handler
 * records activations and requests in a shared inbox under its lock, then wakes the host. On the
 * UI side, draining that inbox creates or drops the runtime's tree state and performs the
 * requests, and a later push builds a tree update from the same state and forwards it.
 * HostAccessibility ties the two ends together by handing the glue a fresh Window, made of
 * references to its own members, on each call.
 */
#include "kelp/windows/accessibility.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

#include "kelp/el/wipe.h"
#include "kelp/runtime/timing/clock.h"

namespace kelp::windows::accessibility {

InboxContents take_inbox(Inbox& inbox) {
  auto guard = inbox.lock();
  if (guard.poisoned()) return {};
  // Swapping in an empty value under the lock hands each request over exactly once, and the
  // requests are then performed with the lock already released.
  return std::exchange(*guard, InboxContents{});
}

bool logging() {
  static const bool on = [] {
    const char* value = std::getenv("KELP_A11Y_LOG");
    return value != nullptr && std::string_view(value) != "0";
  }();
  return on;
}

bool Glue::handle_events(Window window, std::string_view title) {
  if (!std::exchange(used_, true)) window.state.reset();
  InboxContents taken = take_inbox(*inbox_);
  // The two flags do not keep the order in which they were set, so deactivation is applied first:
  // when one drain brings both, the old state is dropped and a new one is made for the client.
  if (taken.deactivated) window.state.reset();
  if (taken.activated) {
    if (!window.state) window.state.emplace();
    window.state->force(std::string(title));
  }
  if (log_ && (taken.activated || taken.deactivated)) {
    std::fprintf(stderr, "kelp: a11y %.*s: %s\n", static_cast<int>(title.size()), title.data(),
                 taken.activated ? "activated" : "deactivated");
  }
  bool queued = false;
  for (const a11y::actions::Request& request : taken.requests) {
    const bool took = a11y::actions::perform(window.rt, request);
    queued |= took;
    if (log_) {
      const std::string_view action = a11y::actions::logged_name(request.action);
      std::fprintf(stderr, "kelp: a11y %.*s: %s on %.*s %llu\n", static_cast<int>(title.size()), title.data(),
                   took ? "queued" : "refused", static_cast<int>(action.size()), action.data(),
                   static_cast<unsigned long long>(request.target));
    }
  }
  // A text for a field may be secret.
  for (a11y::actions::Request& request : taken.requests) {
    if (auto* text = std::get_if<std::string>(&request.data)) el::wipe(*text);
  }
  return queued;
}

bool Glue::handle_and_push(Window window, std::string_view title) {
  // Draining first lets an activation and its first tree go out in the same call, as the state
  // must exist before an update can be built.
  const bool queued = handle_events(window, title);
  push_update(window);
  return queued;
}

void Glue::push_update(Window window) {
  if (!std::exchange(used_, true)) window.state.reset();
  const auto start = runtime::timing::monotonic_now();
  const std::optional<a11y::tree::TreeUpdate> update = a11y::tree::update(window.rt, window.state);
  if (!update) return;
  if (log_) {
    const double us = std::chrono::duration<double, std::micro>(runtime::timing::monotonic_now() - start).count();
    std::fprintf(stderr, "kelp: a11y update: %zu nodes in %.0f us\n", update->nodes.size(), us);
  }
  window.forward(*update);
}

namespace {

class InboxHandler final : public a11y::atspi::Handler {
 public:
  InboxHandler(std::shared_ptr<Inbox> inbox, std::function<void()> wake)
      : inbox_(std::move(inbox)), wake_(std::move(wake)) {}
  void activated() override {
    post([](InboxContents& c) { c.activated = true; });
  }
  void deactivated() override {
    post([](InboxContents& c) { c.deactivated = true; });
  }
  void requested(a11y::actions::Request request) override {
    // Capturing by reference is enough because post runs the function, if at all, before it
    // returns.
    post([&request](InboxContents& c) { c.requests.push_back(std::move(request)); });
    // A request the inbox did not take goes here, and a text for a field may be secret.
    if (auto* text = std::get_if<std::string>(&request.data)) el::wipe(*text);
  }

 private:
  template <class F>
  void post(F f) {
    {
      // A broken lock drops what came (the UI thread would take nothing from
      // it either) but never the wake: the loop still runs.
      auto guard = inbox_->lock();
      if (!guard.poisoned()) f(*guard);
    }
    // Called after the lock's scope has ended, so a wake that drains the inbox at once does not
    // wait for a lock this thread still holds.
    if (wake_) wake_();
  }
  std::shared_ptr<Inbox> inbox_;
  std::function<void()> wake_;
};

}  // namespace

std::unique_ptr<a11y::atspi::Handler> inbox_handler(std::shared_ptr<Inbox> inbox, std::function<void()> wake) {
  return std::make_unique<InboxHandler>(std::move(inbox), std::move(wake));
}

// Members are initialised in the order of their declaration, so inbox_ already holds its inbox
// when glue_ copies the pointer.
HostAccessibility::HostAccessibility(std::function<void()> wake, bool log)
    : wake_(std::move(wake)), glue_(inbox_, log) {}

void HostAccessibility::open(std::string title) {
  if (adapter_) return;
  adapter_ = std::make_unique<a11y::atspi::Adapter>(std::move(title), inbox_handler(inbox_, wake_));
  adapter_->set_frame(frame_);
}

void HostAccessibility::set_frame(a11y::atspi::Frame frame) {
  if (frame == frame_) return;
  frame_ = frame;
  if (adapter_) adapter_->set_frame(frame_);
}

Window HostAccessibility::window(runtime::Runtime& rt) {
  return Window{.rt = rt, .state = state_, .forward = [this](const a11y::tree::TreeUpdate& update) {
                  // The adapter is looked up when the update is forwarded, so after close the
                  // update is simply dropped.
                  if (adapter_) adapter_->update(update);
                }};
}

}  // namespace kelp::windows::accessibility
