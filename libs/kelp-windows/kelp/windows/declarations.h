#pragma once
// Window declarations: what the application's start function (and, later,
// code that opens windows while running) declares, the inputs each turns into
// its host with, and the check that every window key is present and unique.

#include <cstddef>
#include <expected>
#include <memory>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "kelp/windows/any_host.h"
#include "kelp/windows/app/app_link.h"

namespace kelp::windows {

// The application's shared data that every new window receives its own copy
// of (fonts, titles, sizes, flags, inbox and waker, the shared counters).
class AppData {
 public:
  virtual ~AppData() = default;
  // A complete copy: texts and lists duplicated, the counters' record shared.
  virtual std::unique_ptr<AppData> clone() const = 0;
};

using OverlayList = std::vector<std::unique_ptr<OverlayHostBase>>;

struct HostInputs {
  std::unique_ptr<AppData> app;
  AppLink& handle;
  // The host's position in the registry's host list: the index that wake
  // events addressed to it carry.
  std::size_t host_index = 0;
  bool wayland = false;
  bool primary = false;
  // Collects the overlay hosts created while building.
  OverlayList& overlays;
};

class WindowDecl {
 public:
  virtual ~WindowDecl() = default;
  virtual std::string_view key() const = 0;
  virtual std::unique_ptr<AnyHost> build(HostInputs inputs) = 0;
};

using Declarations = std::vector<std::unique_ptr<WindowDecl>>;

// Fails with "empty or duplicate window key: " and the first empty or repeated
// key, quoted.
std::expected<void, base::Error> check_keys(const Declarations& declarations);

// Queues a window declared while the loop runs, on this thread's queue; the
// registry's next pump opens it.
void declare_window(std::unique_ptr<WindowDecl> declaration);
// Empties this thread's queue.
Declarations take_pending_windows();

}  // namespace kelp::windows
