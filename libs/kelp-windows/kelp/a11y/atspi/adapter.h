#pragma once
// A window's AT-SPI adapter. Its own thread finds the accessibility bus
// through the session bus, watches whether assistive technology is on, and
// while it is publishes the window's tree there and registers it with the
// registry. What it learns (activation, deactivation, action requests) goes
// to its handler on that thread; the UI thread only hands it tree updates.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kelp/a11y/actions.h"
#include "kelp/a11y/tree.h"

namespace kelp::a11y::atspi {

// Called on the adapter's thread; must not touch UI state.
class Handler {
 public:
  virtual ~Handler() = default;
  virtual void activated() = 0;
  virtual void deactivated() = 0;
  virtual void requested(actions::Request request) = 0;
};

// Where the window is and whether it has the keyboard focus.
struct Frame {
  std::optional<std::array<std::int32_t, 2>> origin;  // the inner area's top-left on the screen, pixels
  bool focused = false;
  // The whole window with its decorations on the screen: x, y, width, height in pixels.
  std::optional<std::array<std::int32_t, 4>> outer;
  bool operator==(const Frame&) const = default;
};

class Adapter {
 public:
  // Starts the adapter's thread; `app_name` names the application object.
  Adapter(std::string app_name, std::unique_ptr<Handler> handler);
  // Stops the thread; the published objects leave the bus with it.
  ~Adapter();
  Adapter(const Adapter&) = delete;
  Adapter& operator=(const Adapter&) = delete;

  // Applies an update to the published tree while the adapter is active;
  // dropped otherwise. Safe from any thread.
  void update(tree::TreeUpdate update);
  // The window moved, or gained or lost the focus. Safe from any thread.
  void set_frame(Frame frame);

  struct Inner;

 private:
  std::unique_ptr<Inner> inner_;
};

}  // namespace kelp::a11y::atspi
