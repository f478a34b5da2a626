#pragma once
// The replay of an input script in a headless run: each due record enters
// the window's runtime through the entries a window host uses for the
// desktop's input, so handlers, focus, menus and dialogs behave as they do
// for a user. The window's clipboard requests are served by the run's own
// clipboard, held in the process, as a host serves them against the
// system's: a copy can be pasted again in the run.

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/handlers.h"
#include "kelp/el/shape.h"
#include "kelp/native_menu/menu_state.h"
#include "kelp/shortcuts/service/shortcut_service.h"
#include "kelp/tooling/keycaps/captions.h"
#include "kelp/tooling/script/script_event.h"
#include "kelp/windows/local_clipboard.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::tooling::headless {

class ScriptReplay {
 public:
  // `events` sorted by time; resizes are measured from the runtime's size now,
  // and its clipboard requests are the run's clipboard's from now on. With
  // `keycaps`, every delivered key, chord and press is also captioned.
  ScriptReplay(std::vector<script::ScriptEvent> events, runtime::Runtime& rt,
               keycaps::OverlayState* keycaps = nullptr);

  // The menu bar the run serves in-process: scripted menu steps activate its
  // items as a menu service would.
  void serve_menu(std::shared_ptr<native_menu::MenuShared> menu) { menu_ = std::move(menu); }
  // The application's global shortcuts as the run attached them: a scripted
  // chord presses the one registered for it through its handler.
  void serve_shortcuts(std::shared_ptr<shortcuts::ShortcutLink> link) { shortcuts_ = std::move(link); }
  // The application's reopen callback, which a scripted reopen calls.
  void serve_reopen(el::SharedFn<bool(el::HS, bool, el::Tx&)> reopen) { reopen_ = std::move(reopen); }
  // Whether the first record that is not a mark is due at the run's start.
  bool starts_at_zero() const;
  // Whether a record not yet delivered that is not a mark is due at `t`.
  bool input_due(double t) const;
  // Lets the run's clipboard take off an expired write and serves the
  // clipboard work left outside handlers, then delivers, in order, every record not yet delivered whose time is at most `t` (within
  // a nanosecond) and counts those that are not marks. The message ends the run.
  std::expected<std::size_t, std::string> deliver_due(runtime::Runtime& rt, double t);
  // Delivers one record at `at` (window points) without captioning it: the
  // virtual desktop resolves points and captions records itself.
  std::expected<void, std::string> deliver_at(runtime::Runtime& rt, const script::ScriptEvent& event, el::Point at);

 private:
  std::expected<void, std::string> deliver(runtime::Runtime& rt, const script::ScriptEvent& event);
  std::expected<el::Point, std::string> point_of(const runtime::Runtime& rt, const script::ScriptEvent& event) const;
  void resize(runtime::Runtime& rt, const script::kind::Resize& change);
  std::expected<void, std::string> press_shortcut(const shortcuts::keys::Shortcut& chord);
  void reopen(runtime::Runtime& rt);

  std::vector<script::ScriptEvent> events_;
  std::size_t next_ = 0;
  // Set by presses; none reads as (0, 0).
  std::optional<el::Point> last_pointer_;
  float base_width_ = 0, base_height_ = 0;
  keycaps::OverlayState* keycaps_ = nullptr;
  std::shared_ptr<windows::LocalClipboard> clipboard_ = std::make_shared<windows::LocalClipboard>();
  std::shared_ptr<native_menu::MenuShared> menu_;
  std::shared_ptr<shortcuts::ShortcutLink> shortcuts_;
  el::SharedFn<bool(el::HS, bool, el::Tx&)> reopen_;
};

}  // namespace kelp::tooling::headless
