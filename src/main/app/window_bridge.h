#pragma once
// The windows' link to the controller while the two run on different
// threads: the controller's loop publishes what the windows show after each
// of its turns and wakes them; the windows' handlers post what they ask back
// to the controller's loop. The windows read one snapshot per frame, so a
// frame never sees half of a change.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "kelp/runtime/live/wake_handle.h"
#include "kelp/windows/app/app_handle.h"
#include "main_window/facts.h"

namespace talvo::main {

class WindowBridge {
 public:
  explicit WindowBridge(kelp::windows::AppHandle controller_app) : controller_app_(std::move(controller_app)) {}

  // The controller's thread: the facts after a turn, and the store's records
  // when its change counter moved. A change wakes the windows.
  void publish(main_window::ControllerFacts facts, std::optional<main_window::StoreFacts> store);
  // Whether a tray icon exists to bring the window back.
  void set_tray(bool has_tray);

  // Any thread: the latest snapshots.
  std::shared_ptr<const main_window::ControllerFacts> facts() const;
  std::shared_ptr<const main_window::StoreFacts> store() const;
  bool has_tray() const;
  // The UI thread: a window's runtime that a change should wake.
  void watch(const std::shared_ptr<kelp::runtime::live::WakeHandle>& wake);
  // Any thread: hands the request to the controller's loop.
  void ask(main_window::Ask what, std::uint8_t value) const;
  void request(main_window::PageRequest what) const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const main_window::ControllerFacts> facts_ = std::make_shared<main_window::ControllerFacts>();
  std::shared_ptr<const main_window::StoreFacts> store_ = std::make_shared<main_window::StoreFacts>();
  std::vector<std::weak_ptr<kelp::runtime::live::WakeHandle>> wakes_;
  bool has_tray_ = false;
  kelp::windows::AppHandle controller_app_;
};

// One window's view of the bridge: the snapshot it took at its last frame.
class BridgeLink final : public main_window::ControllerLink {
 public:
  explicit BridgeLink(std::shared_ptr<WindowBridge> bridge)
      : bridge_(std::move(bridge)), facts_(bridge_->facts()), store_(bridge_->store()) {}
  // Takes the latest snapshots; the UI thread, once per frame.
  void refresh() {
    facts_ = bridge_->facts();
    store_ = bridge_->store();
  }
  const main_window::ControllerFacts& controller() const override { return *facts_; }
  const main_window::StoreFacts& store() const override { return *store_; }
  void ask(main_window::Ask what, std::uint8_t value) override { bridge_->ask(what, value); }
  void request(main_window::PageRequest what) override { bridge_->request(std::move(what)); }
  std::expected<void, std::string> copy_text(std::string_view text) override;
  WindowBridge& bridge() const { return *bridge_; }

 private:
  std::shared_ptr<WindowBridge> bridge_;
  std::shared_ptr<const main_window::ControllerFacts> facts_;
  std::shared_ptr<const main_window::StoreFacts> store_;
};

}  // namespace talvo::main
