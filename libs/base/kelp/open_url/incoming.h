#pragma once
// Links handed to the application from outside (another instance forwarding
// its command line, a desktop activation) reach the application's URL handler
// through one registry per process. This platform has no such source yet: the
// registry never opens for listeners, so `listen` gives no subscription and
// the handler is never called, while the application side stays as it would
// be with a source.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelp::open_url::incoming {

// Called with each link that arrives. The application's listener posts a
// message carrying the link and its URL handler through the application
// handle, so the handler itself runs on the UI thread.
using Listener = std::shared_ptr<const std::function<void(const std::string&)>>;

// A listener's place in the process's registry.
struct Subscription {
  std::uint64_t id = 0;
};

// Registers `listener` (none when the application declares no URL handler,
// and then the registry is not touched) and hands it the links that arrived
// before any listener, in arrival order, after the registry's lock is let go.
// No subscription while the registry takes no listeners.
std::optional<Subscription> listen(Listener listener);

// Drops the links queued for a listener that never came; a registry that was
// opened but got no listener closes again. The window registry calls it once
// it has created the windows of a run.
void clear();

// The start of a run of several windows: the registry is taken and let go,
// a platform source being the one to open it.
void prepare();

}  // namespace kelp::open_url::incoming
