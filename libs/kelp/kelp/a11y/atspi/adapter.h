#pragma once
// A window's AT-SPI adapter. Its own thread finds the accessibility bus
// through the session bus, watches whether assistive technology is on, and
// while it is publishes the window's tree there and registers it with the
// registry. What it learns (activation, deactivation, action requests) goes
// to its handler on that thread; the UI thread only hands it tree updates.

#include <memory>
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

  struct Inner;

 private:
  std::unique_ptr<Inner> inner_;
};

}  // namespace kelp::a11y::atspi
