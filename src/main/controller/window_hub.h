#pragma once
// What the windows see of the controller, on the UI thread where both live:
// after each change of the controller the hub takes a snapshot of its facts
// (and of the store's records when their change counter moved) and wakes
// the windows' runtimes when it differs from the last one. Each window reads
// one snapshot per frame, so a frame never sees half of a change. What the
// windows' handlers ask goes through the application handle and runs
// between frames, as what the workers post does.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kelp/el/states.h"
#include "kelp/runtime/live/wake_handle.h"
#include "kelp/windows/app/app_handle.h"
#include "kelp/windows/overlay/status.h"
#include "main_window/facts.h"
#include "main_window/timed_work.h"

namespace talvo::history {
class LocalStore;
}  // namespace talvo::history

namespace talvo::main::controller {

class Controller;
class ControllerCell;

class WindowHub {
 public:
  // A hub for windows without a controller: what they show is what is published.
  explicit WindowHub(kelp::windows::AppHandle app) : app_(std::move(app)) {}
  // The application's hub over its controller and store.
  WindowHub(kelp::windows::AppHandle app, std::shared_ptr<ControllerCell> controller,
            std::shared_ptr<history::LocalStore> store);

  // Takes `facts`, and the store's records when given; a change wakes the
  // watched runtimes. Answers whether anything changed.
  bool publish(main_window::ControllerFacts facts, std::optional<main_window::StoreFacts> records);
  // Runs `change` on the controller, then a poll, as every turn of the
  // controller ends, and publishes what it came to.
  bool turn(const std::function<void(Controller&)>& change);
  // The tick: a poll when something time-driven moves in the controller or
  // `timer_due` tells that a timer of the store fell due, and what it came
  // to published.
  bool tick(bool timer_due);
  // Where a scene of the tooling or the playground starts: the controller
  // settled (the records loaded, the stored sign-in read, the scope applied)
  // and the records shown in `theme`; publishes what that came to.
  bool settle_scene(std::uint8_t theme);
  // Hears, after every turn and every tick, what the controller's timed work
  // has come to (the application's tick sleeps while there is none).
  void watch_timed_work(std::function<void(const main_window::TimedWork&)> listener) {
    timed_listener_ = std::move(listener);
  }

  const std::shared_ptr<const main_window::ControllerFacts>& facts() const { return facts_; }
  const std::shared_ptr<const main_window::StoreFacts>& store() const { return records_; }
  // Whether a tray icon exists to bring the main window back.
  bool has_tray() const { return has_tray_; }
  // The pill overlay's shared state, handed to the controller once the pill exists.
  void attach_pill(std::shared_ptr<kelp::windows::overlay::OverlayStatus> pill);
  // A window's runtime that a change should wake.
  void watch(const std::shared_ptr<kelp::runtime::live::WakeHandle>& wake);
  // Hands a handler's request to the controller's next turn.
  void ask(main_window::Ask what, std::uint8_t value) const;
  void request(main_window::PageRequest what) const;

 private:
  // The controller's facts after a turn, and the main window shown when it asked.
  bool publish_controller();
  // Tells the listener the controller's timed work.
  void report_timed_work() const;

  kelp::windows::AppHandle app_;
  std::shared_ptr<ControllerCell> controller_;
  std::shared_ptr<history::LocalStore> local_store_;
  std::shared_ptr<const main_window::ControllerFacts> facts_ = std::make_shared<main_window::ControllerFacts>();
  std::shared_ptr<const main_window::StoreFacts> records_ = std::make_shared<main_window::StoreFacts>();
  std::vector<std::weak_ptr<kelp::runtime::live::WakeHandle>> wakes_;
  std::function<void(const main_window::TimedWork&)> timed_listener_;
  bool has_tray_ = false;
  std::uint64_t revision_ = ~std::uint64_t{0};
  bool loading_ = true;
  std::uint64_t shown_requests_ = 0;
};

// One window's view of the hub: the snapshot it took at its last frame.
class HubLink final : public main_window::ControllerLink {
 public:
  explicit HubLink(std::shared_ptr<WindowHub> hub)
      : hub_(std::move(hub)), facts_(hub_->facts()), records_(hub_->store()) {}
  // Takes the latest snapshots; once per frame.
  void refresh() {
    facts_ = hub_->facts();
    records_ = hub_->store();
  }
  const main_window::ControllerFacts& controller() const override { return *facts_; }
  const main_window::StoreFacts& store() const override { return *records_; }
  void ask(main_window::Ask what, std::uint8_t value) override { hub_->ask(what, value); }
  void request(main_window::PageRequest what) override { hub_->request(std::move(what)); }
  std::expected<void, std::string> copy_text(std::string_view text) override;
  WindowHub& hub() const { return *hub_; }

 private:
  std::shared_ptr<WindowHub> hub_;
  std::shared_ptr<const main_window::ControllerFacts> facts_;
  std::shared_ptr<const main_window::StoreFacts> records_;
};

// The hub of the main window whose state is `states`' primary; none when the
// primary is another state or its link has no hub.
WindowHub* hub_of(const kelp::el::HandlerStates& states);

// Runs `change` on the controller that `states` reach: the controller itself
// (the loop without windows), or the main window's, as one turn of it.
// Answers whether the windows' facts changed.
bool on_controller(const kelp::el::HandlerStates& states, const std::function<void(Controller&)>& change);

}  // namespace talvo::main::controller
