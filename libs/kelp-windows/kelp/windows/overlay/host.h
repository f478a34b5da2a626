#pragma once
// The overlay host: the `AnyHost` of one overlay, a borderless surface above
// other applications' windows whose content is an ordinary kelp view. It
// never closes and never keeps the application alive; it is driven by the
// requests the application queues through its overlay handle. A hidden
// overlay still runs its runtime when something asks for it, so handlers and
// timers keep working while it is off screen. UI thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelp/gpu/offscreen.h"
#include "kelp/platform/window.h"
#include "kelp/popup/host.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/window_resize/window_resize.h"
#include "kelp/windows/accessibility.h"
#include "kelp/windows/any_host.h"
#include "kelp/windows/drag_out.h"
#include "kelp/windows/handle.h"
#include "kelp/windows/overlay/input_mode.h"
#include "kelp/windows/overlay/menus.h"
#include "kelp/windows/overlay/placement.h"
#include "kelp/windows/overlay/pointer_events.h"
#include "kelp/windows/overlay/status.h"
#include "kelp/windows/overlay/surface_size.h"
#include "kelp/windows/overlay/x11_companion.h"
#include "kelp/windows/pacing.h"
#include "kelp/windows/repeat_check.h"
#include "kelp/windows/surface/gpu_choice.h"
#include "kelp/windows/surface/swapchain.h"
#include "kelp/windows/surface_stats.h"
#include "kelp/windows/telemetry_env.h"
#include "kelp/windows/window_requests.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows::overlay {

// The application's declaration of one overlay.
struct OverlaySpec {
  // The layer-shell namespace, the title of the overlay's windows, the class
  // of its XWayland window while the process has no application id, and the
  // name in messages.
  std::string name;
  Declared declared{.width = 440, .height = 112, .anchored = {HEdge::Centre, VEdge::Bottom, 28, 0}};
  DisplayChoice display = Primary{};
  std::optional<PositionMode> position_mode;
  InputMode input = InputMode::Automatic;
  bool interactive = false;
  bool keyboard = false;
  bool observe_pointer = false;
  std::uint8_t stack_level = 0;
  bool allow_xwayland = false;
  bool prewarm = false;
  // How long a hidden overlay keeps its GPU surface; none: always.
  std::optional<std::chrono::nanoseconds> park_after;
  // Called once after the first prewarm with the status's capabilities.
  std::function<void(std::array<std::uint8_t, 3>)> on_ready;
  // Called once when the host is attached, with the overlay's handle.
  std::function<void(OverlayHandle)> on_attach;
  // The overlay's runtime, built with the host (size in points, scale).
  std::function<std::unique_ptr<runtime::Runtime>(Size size, float scale)> make_runtime;
  // Where the overlay's interaction telemetry goes, while telemetry is on.
  TelemetrySenders telemetry;
  // The look of the pop-up menus the overlay draws; empty: the kit's own.
  MenuTheme menu_theme;
};

// The overlay's GPU surface on its platform window.
struct OverlaySurface {
  std::shared_ptr<platform::PlatformWindow> window;
  std::unique_ptr<surface::Swapchain> swapchain;
  float scale = 0;  // the scale it was configured at; 0 forces the next resize
  // Frames render through the plain twin of the surface's sRGB format.
  bool linear_output_configured = false;
};

namespace xwayland {
class XWaylandWindow;
}  // namespace xwayland

class OverlayHost final : public OverlayHostBase {
 public:
  explicit OverlayHost(OverlaySpec spec);
  ~OverlayHost() override;

  // AnyHost.
  void new_events(EventLoop& loop, const WakeCause& cause) override;
  std::optional<Instant> next_wake() override;
  void resumed(EventLoop& loop) override;
  void user_event(EventLoop& loop, WakeEvent event) override;
  bool owns_window(WindowId id) const override;
  void window_event(EventLoop& loop, WindowId id, const WindowEvent& event) override;
  bool step(EventLoop& loop) override;
  bool is_closed() const override { return false; }
  void close_requested(EventLoop&) override {}
  void release_presentation() override;
  void destroy() override;
  bool blocks_exit() const override { return false; }
  std::optional<std::string_view> key() const override { return std::nullopt; }
  HostStatus status() const override { return {}; }
  bool activate(EventLoop&, bool) override { return false; }
  void pump_inbox(EventLoop&) override {}
  void show(EventLoop&) override {}
  void attach(AppLink& app, std::size_t host_index) override;

  // Lifecycle.
  void create(EventLoop& loop, bool for_show);
  void show_overlay(EventLoop& loop);
  void hide();
  void resize(EventLoop& loop);
  void prewarm(bool for_show);
  // A hidden overlay's GPU objects parked once its park deadline passed
  // (when its declaration parks them at all).
  void park_gpu();
  // Requests and input: the application's requests and inbox taken and applied.
  void sync(EventLoop& loop);
  void apply_input_mode();
  void apply_cursor();
  void button(bool pressed, std::optional<el::Point> position);
  void take_drag_out();
  // One input event a layer surface's seat or an XWayland window read.
  void platform_event(const OverlayInputEvent& event);
  // Drawing.
  bool draw();
  void tick(Instant now);
  // The size change the last frame asked for, and the overlay's size where
  // its motion has it now.
  void take_resize(EventLoop& loop);
  void step_resize(EventLoop& loop);
  bool resizing() const { return resize_motion_.moving(); }

  // What tests and the shell read.
  runtime::Runtime& runtime() { return *runtime_; }
  const std::shared_ptr<OverlayStatus>& overlay_status() const { return status_; }
  const OverlaySpec& spec() const { return spec_; }
  bool shown() const { return shown_; }
  bool idle() const { return idle_; }
  bool frame_needed() const { return frame_needed_; }
  Size size() const { return size_; }
  InputMode input_mode() const { return input_mode_; }
  InputMode effective_input() const { return resolve_input(input_mode_, spec_.interactive); }
  const std::optional<Instant>& park_deadline() const { return park_deadline_; }
  bool has_surface() const { return surface_.has_value(); }
  bool has_gpu() const { return gpu_.has_value(); }
  const gpu::GpuContext* gpu_context() const { return gpu_ ? &*gpu_ : nullptr; }
  // The windowing-library window, with or without its GPU surface.
  const std::shared_ptr<platform::PlatformWindow>& window() const;
  const X11Companion* companion() const { return companion_.get(); }
  // The overlay's XWayland window, when it is one.
  xwayland::XWaylandWindow* xwayland_window() const;
  const OverlaySurface* surface() const { return surface_ ? &*surface_ : nullptr; }
  std::uint64_t presented_frames() const { return presented_frames_; }
  const SurfaceCounters& counters() const { return stats_.counters; }
  std::uint64_t prewarm_frames() const { return prewarm_frames_; }
  // Frame deadlines and wakes that would have drawn the last frame again and drew nothing.
  std::uint64_t skipped_repeats() const { return skipped_repeats_; }
  // While the overlay moves: the earliest instant its next frame may be drawn.
  const std::optional<Instant>& paced_frame() const { return paced_frame_; }
  const std::shared_ptr<DragOutHost>& drag_out_host() const { return drag_out_; }
  const accessibility::HostAccessibility& accessibility() const { return a11y_; }

 private:
  // Creation steps.
  std::vector<Display> displays(EventLoop& loop) const;
  // The declared display choice; on X11 a choice by output becomes the display
  // its CRTC drives, as the server answers now.
  DisplayChoice display_choice(EventLoop& loop, std::span<const Display> all) const;
  void fit_to_display(EventLoop& loop);
  std::optional<PointerPosition> placement_pointer() const;
  void place_window(EventLoop& loop, platform::PlatformWindow& window);
  bool adopt_window();
  void create_layer(EventLoop& loop);
  // Whether the loop's Wayland compositor went away (false on X11).
  bool compositor_gone(EventLoop& loop) const;
  bool is_layer() const;
  // Creation through XWayland: a pass-through overlay, or one allowed to.
  void create_xwayland(InputMode resolved);
  void report_failure(const std::string& reason);
  // The first creation waits while another surface of the process makes its first
  // frame (at most a while): answers when the wait ends, none when it does not wait.
  std::optional<Instant> creation_wait_end() const;
  // The prewarm creation and the visibility asked for, carried out now or held.
  void create_or_hold(EventLoop& loop, Visibility visibility);
  // Parks the surface's renderer and device for a later overlay or window,
  // unless another host still draws with the device; the window stays.
  void park_now();
  // Surface.
  std::optional<OverlaySurface> configure(std::shared_ptr<platform::PlatformWindow> window, float scale);
  void resize_surface(float scale);
  // Whether a handler asked for another blending than the surface's.
  bool blend_switch_pending() const;
  // The blending asked for reaches the surface and the renderer before a
  // frame is drawn; false when the surface refused it.
  bool switch_blend();
  void release_surface();
  void fail(const std::string& reason);
  void ensure_target();
  void schedule(pacing::NoFrame mode, bool skip_runtime);
  void render_into(const std::shared_ptr<gpu::vk::TextureView>& view);
  bool run_frame(Instant now);
  // What each runtime frame leaves for others: the clipboard requests go to the worker.
  void hand_off();
  pacing::FrameFacts frame_facts() const;
  // A frame deadline found the frame unchanged: nothing is drawn.
  void skip_repeat(Instant now);
  bool wants_frame() const;
  void push_input_rects();
  std::vector<PointRect> interactive_rects() const;
  // What the window keeps of itself where no compositing manager blends its
  // clear pixels: what the last frame drew, and in regions mode what takes input
  // where nothing is drawn.
  std::vector<RoundedBox> drawn_shape() const;
  void on_window_event(EventLoop& loop, const platform::WindowEvent& event);
  void window_key(const platform::KeyEvent& event);
  void pointer_button(OverlayButton which, bool pressed, el::Point at);
  void key_entry(const input::KeyInput& word, std::optional<el::KeyEvent> key);
  // Composing, holding queued events or a pending commit.
  bool runtime_busy() const;
  void follow_pointer(EventLoop& loop, PointerPosition global);
  // A pointer position the X11 companion's watcher reported: fed to the
  // runtime, or a leave when it lies outside the overlay.
  void observed_pointer(EventLoop& loop);
  // The tint colours put back; a change needs a frame.
  void reassert_look();
  // The runtime's dark flag from the requested appearance, else the system's.
  void apply_appearance();
  // The window gained or lost the keyboard focus.
  void window_focus(bool focused);
  // The desktop's animation setting read again into the runtime.
  void read_animation_setting();
  void write_text_render_mode();
  bool hidden_delivery_pending() const;
  // Pop-up menus: the runtime's requests opened and shown on the overlay
  // while it shows, and their answers applied; true when any was handled.
  bool open_popups();
  bool popups_pending() const;
  // A shown overlay's drawing turn, before the menus its frame asked for open.
  bool draw_shown();

  OverlaySpec spec_;
  std::unique_ptr<runtime::Runtime> runtime_;
  runtime::paint::PaintRoad* road_ = nullptr;
  std::shared_ptr<OverlayStatus> status_ = std::make_shared<OverlayStatus>();
  std::shared_ptr<DragOutHost> drag_out_ = std::make_shared<DragOutHost>();
  std::shared_ptr<SurfaceShared> surface_shared_ = std::make_shared<SurfaceShared>();
  SurfaceStats stats_;
  OverlayStatus::Waker waker_;
  // The clipboard worker answers through the handle, which wakes the overlay for its inbox.
  std::shared_ptr<WindowHandle> handle_ = std::make_shared<WindowHandle>();
  WindowRequests requests_{handle_};
  popup::HostPopup popups_;
  bool system_dark_ = true;  // the theme the overlay's window last reported (dark without one)
  // Accessibility (its call sites are in host.cpp): the adapter lives while
  // the overlay has a surface and a waker; its thread calls the waker.
  accessibility::HostAccessibility a11y_{[status = status_] { status->wake(); }};

  // Overlay state.
  std::optional<OverlaySurface> surface_;
  std::shared_ptr<platform::PlatformWindow> pending_window_;
  std::unique_ptr<X11Companion> companion_;
  std::optional<gpu::GpuContext> gpu_;
  surface::GpuShare gpu_share_;
  std::unique_ptr<render::Renderer> renderer_;
  std::unique_ptr<render::FrameResources> resources_;
  // Frames go through it only when the surface's images cannot be drawn into.
  std::optional<gpu::OffscreenTarget> target_;
  std::optional<gpu::vk::TextureFormat> render_format_;
  Size size_;
  runtime::WindowResizeMotion resize_motion_;
  std::optional<platform::PhysicalPosition> last_window_pos_;
  std::optional<Instant> park_deadline_;
  Instant last_frame_at_;
  // A first creation held back, and the visibility last asked for meanwhile.
  bool creation_held_ = false;
  Visibility held_visibility_ = Visibility::Unchanged;

  // Host state.
  InputMode input_mode_ = InputMode::Automatic;
  std::optional<InputMode> pending_input_mode_;
  platform::Modifiers modifiers_;
  std::optional<el::CursorKind> applied_cursor_;
  bool observe_pointer_ = false;
  bool allow_xwayland_ = false;
  bool shown_ = false;
  bool frame_needed_ = true;
  bool idle_ = true;
  bool on_ready_called_ = false;
  std::optional<Instant> retry_deadline_;
  // The last presented frame of an idle overlay, and whether the frame
  // deadline passed or a wake alone came while it was idle: the next draw may
  // be an exact repeat.
  std::optional<pacing::RetainedFrame> retained_;
  bool timer_wake_ = false;
  // A moving overlay draws its next frame one frame period after the last
  // one started, not sooner: a surface whose present does not wait for the
  // display (a software one on X11) would otherwise draw as fast as it can.
  std::optional<Instant> paced_frame_;
  std::uint64_t skipped_repeats_ = 0;
  pacing::Nanos backoff_ = pacing::backoff_floor;
  std::uint64_t presented_frames_ = 0;
  std::uint64_t prewarm_frames_ = 0;
};

}  // namespace kelp::windows::overlay
