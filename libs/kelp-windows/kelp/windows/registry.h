#pragma once
// The window registry: the platform event loop's application handler in a
// windowed run. It routes every loop callback to the hosts, opens windows
// declared while running, drops closed hosts, sets how long the loop may sleep
// and decides when the application exits.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/windows/any_host.h"
#include "kelp/windows/declarations.h"

namespace kelp::windows {

// What the start function is handed: the loop (and through it the displays)
// and the list that collects its window declarations.
struct StartContext {
  EventLoop& loop;
  Declarations& windows;
};
using StartFn = std::move_only_function<void(StartContext&)>;

// Services of the application shell, the GPU layer and the clipboard that the
// registry calls at fixed points of the run.
class RegistryServices {
 public:
  virtual ~RegistryServices() = default;
  // Makes the cursors requested by still-living requesters on the loop.
  virtual void serve_pending_cursors(EventLoop& loop) = 0;
  virtual void clear_incoming_links() = 0;
  virtual void discard_parked_gpu() = 0;
  virtual void shutdown_clipboard() = 0;
};

class Windows {
 public:
  Windows(StartFn start, std::unique_ptr<AppData> app, AppLink& handle, RegistryServices& services);
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // The application shell's preferred primary window key.
  void set_preferred_key(std::optional<std::string> key) { preferred_key_ = std::move(key); }

  // The loop's callbacks.
  void new_events(EventLoop& loop, const WakeCause& cause);
  void window_event(EventLoop& loop, WindowId id, const WindowEvent& event);
  void user_event(EventLoop& loop, WakeEvent event);
  void resumed(EventLoop& loop);
  void about_to_wait(EventLoop& loop);
  void loop_exiting(EventLoop& loop);

  // Opens pending windows, drops closed hosts and decides whether to exit.
  void pump(EventLoop& loop);

  // The host list: slots that are empty once their host closed.
  std::size_t slot_count() const { return hosts_.size(); }
  AnyHost* host(std::size_t index) const { return index < hosts_.size() ? hosts_[index].get() : nullptr; }

 private:
  void start_windows(EventLoop& loop);
  std::unique_ptr<AnyHost> build(WindowDecl& declaration, std::size_t index, bool wayland, bool primary,
                                 OverlayList& overlays);
  void adopt_overlays(EventLoop& loop, OverlayList& overlays);
  void create_pending(EventLoop& loop);
  void drop_closed();
  void exit_decision(EventLoop& loop);
  void activate(EventLoop& loop);
  void timer(EventLoop& loop);
  template <class F>
  void each_host(F&& f) {
    for (auto& host : hosts_) {
      if (host) f(*host);
    }
  }

  std::vector<std::unique_ptr<AnyHost>> hosts_;
  std::optional<StartFn> pending_init_;
  std::unique_ptr<AppData> app_;
  AppLink& handle_;
  RegistryServices& services_;
  std::optional<std::string> preferred_key_;
  bool exit_asked_ = false;
};

// The next stamp of a window hidden while visible (1, 2, ...): a larger stamp
// was hidden more recently.
std::uint64_t next_hidden_stamp();

}  // namespace kelp::windows
