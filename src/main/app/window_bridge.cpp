/*
 * Controller state goes out as immutable snapshots swapped by pointer under one mutex, so a reader
 * still holding an older snapshot sees it unchanged. Requests travel the other way as messages
 * posted to the controller's loop, without that mutex.
 */
#include "main/app/window_bridge.h"

#include "main/controller/app_handle.h"
#include "platform/linux_clipboard/copy_fallback.h"

namespace talvo::main {

void WindowBridge::publish(main_window::ControllerFacts facts, std::optional<main_window::StoreFacts> store) {
  std::vector<std::shared_ptr<kelp::runtime::live::WakeHandle>> wake;
  {
    const std::lock_guard lock(mutex_);
    const bool facts_changed = facts != *facts_;
    // Facts are compared by value, but records that are passed in count as a change unchecked, so
    // they wake the windows even if equal.
    if (!facts_changed && !store) return;
    if (facts_changed) facts_ = std::make_shared<const main_window::ControllerFacts>(std::move(facts));
    if (store) store_ = std::make_shared<const main_window::StoreFacts>(std::move(*store));
    for (const auto& weak : wakes_) {
      if (auto handle = weak.lock()) wake.push_back(std::move(handle));
    }
  }
  // Requested after the mutex is released: it is not recursive, so a wake that read the bridge on
  // this thread would deadlock under it.
  for (const auto& handle : wake) handle->request();
}

void WindowBridge::set_tray(bool has_tray) {
  const std::lock_guard lock(mutex_);
  has_tray_ = has_tray;
}

std::shared_ptr<const main_window::ControllerFacts> WindowBridge::facts() const {
  const std::lock_guard lock(mutex_);
  return facts_;
}

std::shared_ptr<const main_window::StoreFacts> WindowBridge::store() const {
  const std::lock_guard lock(mutex_);
  return store_;
}

bool WindowBridge::has_tray() const {
  const std::lock_guard lock(mutex_);
  return has_tray_;
}

void WindowBridge::watch(const std::shared_ptr<kelp::runtime::live::WakeHandle>& wake) {
  const std::lock_guard lock(mutex_);
  // Expired handles are erased only here; publish just skips them.
  std::erase_if(wakes_, [](const auto& weak) { return weak.expired(); });
  for (const auto& weak : wakes_) {
    // A handle watched twice is kept once, so each publish requests it once.
    if (weak.lock() == wake) return;
  }
  wakes_.push_back(wake);
}

void WindowBridge::ask(main_window::Ask what, std::uint8_t value) const {
  controller::post(controller_app_, controller::app_message::WindowAsk{what, value});
}

void WindowBridge::request(main_window::PageRequest what) const {
  controller::post(controller_app_, controller::app_message::PageAsk{std::move(what)});
}

std::expected<void, std::string> BridgeLink::copy_text(std::string_view text) {
  auto copied = platform::copy_with_wl_copy(text);
  if (!copied) return std::unexpected(copied.error().message());
  return {};
}

}  // namespace talvo::main
