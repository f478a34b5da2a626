/*
 * Stands between the controller and the windows: it runs changes on the controller, then publishes
 * the resulting facts and wakes the windows that watch. turn, settle_scene and tick each borrow
 * the controller for writing, let it go, and only then call publish_controller, which borrows it
 * again to read. Asks from the windows go the other way as messages posted to the app. hub_of and
 * on_controller let an element's handler find the hub and change the controller through it.
 */
#include "main/controller/window_hub.h"

#include <algorithm>

#include "kelp/el/type_id.h"
#include "main/controller/app_handle.h"
#include "main/controller/controller_cell.h"
#include "main/controller/window_facts.h"
#include "main_window/main_window.h"
#include "platform/linux_clipboard/copy_fallback.h"

namespace talvo::main::controller {

WindowHub::WindowHub(kelp::windows::AppHandle app, std::shared_ptr<ControllerCell> controller,
                     std::shared_ptr<history::LocalStore> store)
    : app_(std::move(app)), controller_(std::move(controller)), local_store_(std::move(store)) {}

// Returns false and wakes nobody when the facts are equal and no store facts came. New facts go
// into a new shared object, so a reader still holding the old pointer sees no change under it.
// facts_ must already be set, as the comparison reads through it.
bool WindowHub::publish(main_window::ControllerFacts facts, std::optional<main_window::StoreFacts> records) {
  const bool facts_changed = facts != *facts_;
  if (!facts_changed && !records) return false;
  if (facts_changed) facts_ = std::make_shared<const main_window::ControllerFacts>(std::move(facts));
  if (records) records_ = std::make_shared<const main_window::StoreFacts>(std::move(*records));
  std::erase_if(wakes_, [](const auto& weak) { return weak.expired(); });
  for (const auto& weak : wakes_) {
    if (auto handle = weak.lock()) handle->request();
  }
  return true;
}

bool WindowHub::publish_controller() {
  const ControllerCell::Read c = controller_->borrow();
  has_tray_ = c->tray.has_value();
  std::optional<main_window::StoreFacts> records;
  // Building the store's facts copies much, so it happens only when the revision or the loading
  // flag has moved.
  if (local_store_->revision() != revision_ || local_store_->loading() != loading_) {
    revision_ = local_store_->revision();
    loading_ = local_store_->loading();
    records = store_facts(*local_store_);
  }
  const bool changed = publish(controller_facts(*c), std::move(records));
  // A count, not a flag: going from 2 to 3 activates the app once, and so does going from 2 to 5
  // between two calls. The facts are published before the app comes forward.
  if (c->main_window_requests != shown_requests_) {
    shown_requests_ = c->main_window_requests;
    app_.activate();
  }
  return changed;
}

void WindowHub::attach_pill(std::shared_ptr<kelp::windows::overlay::OverlayStatus> pill) {
  if (controller_) controller_->borrow_mut()->pill = std::move(pill);
}

// Applies `change`, polls and publishes. The inner block ends the write borrow before
// publish_controller borrows the same cell to read.
bool WindowHub::turn(const std::function<void(Controller&)>& change) {
  if (!controller_) return false;
  {
    const ControllerCell::Write c = controller_->borrow_mut();
    change(*c);
    c->poll();
  }
  const bool changed = publish_controller();
  report_timed_work();
  return changed;
}

// Calls settle in place of a poll and does not report timed work. The write borrow lasts only for
// its own statement.
bool WindowHub::settle_scene(std::uint8_t theme) {
  if (!controller_) return false;
  controller_->borrow_mut()->settle();
  local_store_->show_theme(static_cast<history::Theme>(theme));
  return publish_controller();
}

bool WindowHub::tick(bool timer_due) {
  if (!controller_) return false;
  {
    const ControllerCell::Write c = controller_->borrow_mut();
    // Without timed work only a message or a worker's wake can change
    // anything, and each of those runs a turn of its own. A timer of the
    // store that fell due is not ahead any more: the store does not name it
    // now, the tick that it woke does.
    const main_window::TimedWork work = c->timed_work();
    if (!work.ticking && !timer_due) {
      // Uses the `work` already read: report_timed_work would borrow the cell again while the
      // write borrow is still held.
      if (timed_listener_) timed_listener_(work);
      return false;
    }
    c->poll();
  }
  const bool changed = publish_controller();
  report_timed_work();
  return changed;
}

void WindowHub::report_timed_work() const {
  if (timed_listener_) timed_listener_(controller_->borrow()->timed_work());
}

// Adds a handle once, since a second entry would request the same wake twice. Only a weak
// reference is kept, so watching does not keep a closed window's handle alive.
void WindowHub::watch(const std::shared_ptr<kelp::runtime::live::WakeHandle>& wake) {
  std::erase_if(wakes_, [](const auto& weak) { return weak.expired(); });
  for (const auto& weak : wakes_) {
    if (weak.lock() == wake) return;
  }
  wakes_.push_back(wake);
}

// Only posts the ask; the controller is not touched during this call.
void WindowHub::ask(main_window::Ask what, std::uint8_t value) const {
  post(app_, app_message::WindowAsk{what, value});
}

void WindowHub::request(main_window::PageRequest what) const { post(app_, app_message::PageAsk{std::move(what)}); }

std::expected<void, std::string> HubLink::copy_text(std::string_view text) {
  auto copied = platform::copy_with_wl_copy(text);
  if (!copied) return std::unexpected(copied.error().message());
  return {};
}

// The type is tested before the cast to MainWindow. Another primary state, or a link that is not a
// HubLink, gives null.
WindowHub* hub_of(const kelp::el::HandlerStates& states) {
  if (states.primary.type_id() != kelp::el::type_id_of<main_window::MainWindow>()) return nullptr;
  auto* link = dynamic_cast<HubLink*>(states.primary.as<main_window::MainWindow>().link.get());
  return link != nullptr ? &link->hub() : nullptr;
}

// With a hub the change is a full turn, and the result tells whether anything was published.
// Without one it runs directly on the Controller state, with no poll or publish, and the result is
// true.
bool on_controller(const kelp::el::HandlerStates& states, const std::function<void(Controller&)>& change) {
  if (WindowHub* hub = hub_of(states)) return hub->turn(change);
  change(states.get<Controller>());
  return true;
}

}  // namespace talvo::main::controller
