#pragma once
// A user in front of the desk: looks at the application's window through a
// screen reader's eyes (names, texts, states and extents of its accessibles)
// and at the screen's pixels, and acts with the mouse and the keyboard where
// the window shows its controls.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/journeys/testing/accessibles.h"
#include "main/journeys/testing/desk.h"
#include "main/journeys/testing/screen_reader.h"

namespace talvo::journeys::testing {

// What a user looks for in the window: empty when the window shows it,
// otherwise what it shows instead.
using Sight = std::function<std::string(const Screenful&)>;

// How long a user waits for the window to show something before the journey
// fails: long enough for a loaded machine, short of the test runner's limit.
inline constexpr std::chrono::seconds kPatience{60};

class User {
 public:
  User(Desk& desk, ScreenReader& reader, std::string window_title);

  Desk& desk() { return desk_; }

  // The window as it is now; an empty reading when it cannot be read.
  Screenful look();
  // Looks again until `sight` finds what it looks for: the reading that
  // showed it, or none when it never came within the patience (`missing`
  // then says what the last look showed instead).
  std::optional<Screenful> until(const Sight& sight, std::string& missing,
                                 std::chrono::seconds patience = kPatience);
  // The same, keeping what was missing as the trouble.
  std::optional<Screenful> until(const Sight& sight) { return until(sight, trouble_); }

  // Where the window's content lies on the screen; none while it is not shown.
  std::optional<Extents> window();
  // An accessible of `screen` on the screen: in the main window, or in the
  // overlay (the pill), whose place `overlay` tells.
  std::optional<Extents> on_screen(const Screenful& screen, const Accessible& a);
  // The screen's pixels over an accessible.
  std::optional<Shot> pixels_of(const Screenful& screen, const Accessible& a);
  // Tells where the overlay window lies, given where its capsule (keyed
  // "indicator") lies in it: the display server does not name its place.
  void locate_overlay(std::function<std::optional<Extents>(const Extents& indicator)> overlay) {
    overlay_ = std::move(overlay);
  }

  // Moves the pointer onto the control `label` names (Screenful::control)
  // once it shows, enabled, within the window and no longer moving; false
  // when it never did.
  bool point_at(std::string_view label);
  // Points at the control and presses and releases `button` on it.
  bool click(std::string_view label, int button = 1);
  // Clicks into the field `label` names and waits until it has the keyboard
  // focus, as a user waits for the caret before typing.
  bool click_into(std::string_view label);
  // Clicks the control `label` names near the text `context`
  // (Screenful::control_near), once the pointer resting on that text has
  // made it draw: the actions a row shows only under the pointer.
  bool click_near(std::string_view context, std::string_view label);
  // Points at the control and turns the wheel over it.
  bool scroll_over(std::string_view label, int steps);
  void press(const std::vector<std::uint32_t>& chord) { desk_.chord(chord); }
  void type(std::string_view text) { desk_.type(text); }

  // Why the last action could not be done.
  const std::string& trouble() const { return trouble_; }
  void note_trouble(std::string why) { trouble_ = std::move(why); }

 private:
  // The control `find` gives once it shows, enabled and within the window, in
  // screen pixels; `what` names it for the trouble.
  std::optional<Extents> reachable(const std::function<const Accessible*(const Screenful&)>& find,
                                   const std::string& what);

  Desk& desk_;
  ScreenReader& reader_;
  std::string title_;
  std::string trouble_;
  std::function<std::optional<Extents>(const Extents&)> overlay_;
};

// The sights journeys look for.
namespace sight {
// The text is shown in the window (within its bounds).
Sight shows(std::string text);
// Each text is shown.
Sight shows_all(std::vector<std::string> texts);
// The text is nowhere in the window.
Sight hides(std::string text);
// The text is not within the window's view (scrolled away, or gone).
Sight out_of_view(std::string text);
// The control the label names shows and takes presses / shows, marked disabled.
Sight enabled(std::string label);
Sight disabled(std::string label);
// The accessible keyed `key` shows `text`, as its name or text.
Sight reads(std::string key, std::string text);
// The control `label` names, or a field inside it, has the keyboard focus.
Sight focused(std::string label);
// The field keyed `key` (or the first entry inside it) holds `text`.
Sight field(std::string key, std::string text);
// The accessible the label names has `state` ("checked", "selected", ...), or has it not.
Sight state(std::string label, std::string state, bool set = true);
// Every sight holds.
Sight all(std::vector<Sight> sights);
}  // namespace sight

// Whether an accessible lies within its window's bounds and is showing.
bool in_view(const Screenful& screen, const Accessible& a);

}  // namespace talvo::journeys::testing
