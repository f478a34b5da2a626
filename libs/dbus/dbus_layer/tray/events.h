#pragma once
// The process-wide queues of tray events: the publishing threads fill them as
// the desktop reports clicks, the application drains them when it likes.

#include <functional>
#include <optional>
#include <string>

namespace dbus_layer::tray {

// A menu item was chosen.
struct MenuEvent {
  std::string id;
};

enum class MouseButton { left, right, middle };
enum class ButtonState { up, down };

// Something happened on a tray icon. The desktop reports activations, which
// arrive as clicks of a button on release (a primary activation is a left click).
struct TrayIconEvent {
  enum class Kind { click, double_click, enter, move, leave };
  Kind kind = Kind::click;
  std::string id;  // the icon's identifier
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::up;
};

// `wake` runs on the pushing thread after every event, for an application
// that sleeps until something happens; none by default.
void set_event_waker(std::function<void()> wake);

void push_menu_event(MenuEvent event);
void push_icon_event(TrayIconEvent event);
// The oldest waiting event, or none; never waits.
std::optional<MenuEvent> next_menu_event();
std::optional<TrayIconEvent> next_icon_event();

}  // namespace dbus_layer::tray
