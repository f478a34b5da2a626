#pragma once
// The windowed run: the window registry driven by the windowing layer's event
// loop. Wake events from other threads travel through a channel whose sends
// wake the loop; the loop's callbacks go to the registry.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/channel.h"
#include "kelp/open_url/incoming.h"
#include "kelp/platform/event_loop.h"
#include "kelp/render/warm.h"
#include "kelp/windows/app/app_link.h"
#include "kelp/windows/handle.h"
#include "kelp/windows/clipboard_worker.h"
#include "kelp/windows/registry.h"
#include "kelp/shortcuts/service/shortcut_service.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {

// Sends wake events to the UI thread from any thread.
class ChannelProxy final : public LoopProxy {
 public:
  ChannelProxy(base::Sender<WakeEvent> sender, platform::Waker waker)
      : sender_(std::move(sender)), waker_(std::move(waker)) {}
  bool send(WakeEvent event) override;

 private:
  base::Sender<WakeEvent> sender_;
  platform::Waker waker_;
};

// Ends a windowed run from another thread.
class RunStop {
 public:
  // Any thread: the loop exits at its next wake.
  void request();
  bool requested() const;
  // The run's loop: a request wakes it.
  void attach(platform::Waker waker);

 private:
  mutable std::mutex mutex_;
  bool stop_ = false;
  std::optional<platform::Waker> waker_;
};

// The registry's view of the platform loop.
class LoopView final : public EventLoop {
 public:
  explicit LoopView(platform::EventLoop& loop) : loop_(loop) {}
  bool exiting() const override { return loop_.exiting(); }
  void exit() override { loop_.exit(); }
  void set_control_flow(ControlFlow flow) override;
  bool is_wayland() const override { return loop_.backend() == platform::Backend::Wayland; }
  platform::EventLoop* platform() override { return &loop_; }

 private:
  platform::EventLoop& loop_;
};

// Hands the loop's callbacks to the registry.
class Runner final : public platform::LoopHandler {
 public:
  Runner(Windows& registry, platform::EventLoop& loop, base::Receiver<WakeEvent> events,
         std::shared_ptr<RunStop> stop = nullptr);

  void new_events(platform::EventLoop& loop, const platform::StartCause& cause) override;
  void resumed(platform::EventLoop& loop) override;
  void woken(platform::EventLoop& loop) override;
  void window_event(platform::EventLoop& loop, platform::WindowId id, const platform::WindowEvent& event) override;
  void about_to_wait(platform::EventLoop& loop) override;
  void loop_exiting(platform::EventLoop& loop) override;

 private:
  Windows& registry_;
  LoopView view_;
  base::Receiver<WakeEvent> events_;
  std::shared_ptr<RunStop> stop_;
};

// The registry's event kind of a platform event.
WindowEventKind kind_of(const platform::WindowEvent& event);

// The application's link to one windowed run: its handle, and the proxy
// that feeds `Runner`.
class LoopAppHandle final : public AppLink {
 public:
  explicit LoopAppHandle(platform::EventLoop& loop, AppHandle app = AppHandle());
  std::shared_ptr<LoopProxy> proxy() override { return proxy_; }
  // The receiving end, for the runner; taken once.
  base::Receiver<WakeEvent> take_receiver();

 private:
  std::shared_ptr<LoopProxy> proxy_;
  std::optional<base::Receiver<WakeEvent>> receiver_;
};

// Shared application data with nothing in it yet, and the registry's
// services at its fixed points: incoming links let go once the windows
// exist, closed overlays' parked GPU objects discarded, the clipboard worker
// stopped at the end. (No cursor is made on request yet.)
class PlainAppData final : public AppData {
 public:
  std::unique_ptr<AppData> clone() const override { return std::make_unique<PlainAppData>(); }
};
class PlainRegistryServices final : public RegistryServices {
 public:
  void serve_pending_cursors(EventLoop&) override {}
  void clear_incoming_links() override { open_url::incoming::clear(); }
  void discard_parked_gpu() override { render::warm::discard(); }
  void shutdown_clipboard() override { clipboard::stop_worker(); }
};

// kelp's services around one windowed run: the application's global
// shortcuts attached while the loop runs, the launch report's start; at the
// end the shortcuts let go, the launch report finished and the interaction
// telemetry flushed.
struct RunServices {
  shortcuts::ShortcutAttachment shortcuts;
};
RunServices begin_run(const AppHandle& app, platform::EventLoop& loop);
void end_run(RunServices& services);

// How a windowed run that had its display ended.
enum class RunEnd : std::uint8_t {
  finished,      // the last window that held the application open closed, or a stop was requested
  display_lost,  // the X server or the Wayland compositor went away
};

// Runs `windows` declared at start on the session's display until the last
// window that holds the application open has closed, `stop` or the
// application's quit is requested, or the display goes away. The first
// window is the main one: it runs what is posted through `app`. UI thread;
// the error says why no display could be opened.
std::expected<RunEnd, base::Error> run_windows(std::vector<WindowSpec> windows,
                                               std::shared_ptr<RunStop> stop = nullptr, AppHandle app = AppHandle());

}  // namespace kelp::windows
