#pragma once
// The windowed run: the window registry driven by the windowing layer's event
// loop. Wake events from other threads travel through a channel whose sends
// wake the loop; the loop's callbacks go to the registry.

#include <expected>
#include <memory>
#include <string>
#include <optional>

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
  Runner(Windows& registry, platform::EventLoop& loop, base::Receiver<WakeEvent> events);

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
// services at its fixed points: image cursors that could not be made while a
// frame ran converted and applied once the loop goes idle, incoming links let
// go once the windows exist, closed overlays' parked GPU objects discarded,
// the clipboard worker stopped at the end.
class PlainAppData final : public AppData {
 public:
  std::unique_ptr<AppData> clone() const override { return std::make_unique<PlainAppData>(); }
};
class PlainRegistryServices final : public RegistryServices {
 public:
  void serve_pending_cursors(EventLoop& loop) override;
  void clear_incoming_links() override { open_url::incoming::clear(); }
  void discard_parked_gpu() override { render::warm::discard(); }
  void shutdown_clipboard() override { clipboard::stop_worker(); }
};

// The windowed run: opens the windows `start` declares when the platform
// first lets the application run (`preferred_key`: the key of the window the
// run's options pick, else the first declared), and drives every host until
// no window holds the application open or `app` asks to quit. Then kelp's
// background services go down, in this order: the interaction telemetry
// (given at most a second), the parked GPU objects of closed overlays, the
// clipboard worker (given at most 250 ms) and the launch report. UI thread:
// the thread that calls it. Fails with "event loop: " and the reason when no
// platform loop can be made, "run: " and the reason when the display
// connection fails while running.
std::expected<void, base::Error> run(StartFn start, std::optional<std::string> preferred_key,
                                     AppHandle app = AppHandle());

}  // namespace kelp::windows
