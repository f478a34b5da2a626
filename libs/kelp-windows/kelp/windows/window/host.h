#pragma once
// The window host: the `AnyHost` of one application window. It owns the
// window's runtime, its platform window, the GPU surface and renderer, and the
// state that pacing, visibility and statistics need. The platform window and
// its surface are made the first time the window is to be shown.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/cursor_os.h"
#include "kelp/gpu/alpha_convert.h"
#include "kelp/gpu/context.h"
#include "kelp/gpu/offscreen.h"
#include "kelp/input/drop/batch.h"
#include "kelp/input/file_dialog/backend.h"
#include "kelp/input/keyboard/key_input.h"
#include "kelp/native_menu/native_menu.h"
#include "kelp/platform/event_loop.h"
#include "kelp/platform/window.h"
#include "kelp/popup/host.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/window_resize/window_resize.h"
#include "kelp/windows/accessibility.h"
#include "kelp/windows/any_host.h"
#include "kelp/windows/app/app_handle.h"
#include "kelp/windows/declarations.h"
#include "kelp/windows/drag_observer.h"
#include "kelp/windows/drag_out.h"
#include "kelp/windows/handle.h"
#include "kelp/windows/overlay/placement.h"
#include "kelp/windows/pacing.h"
#include "kelp/windows/repeat_check.h"
#include "kelp/windows/surface/gpu_choice.h"
#include "kelp/windows/surface/swapchain.h"
#include "kelp/windows/surface_stats.h"
#include "kelp/windows/telemetry_env.h"
#include "kelp/windows/window/frame_hooks.h"
#include "kelp/windows/window/frame_trace.h"
#include "kelp/windows/window/host_appearance.h"
#include "kelp/windows/window_requests.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows {

// A size in points.
struct Points {
  float width = 0, height = 0;
  bool operator==(const Points&) const = default;
};

struct WindowShared;

// What the application asks of a window at declaration.
struct WindowSpec {
  std::string key;
  std::string title;
  Points size{800, 600};
  std::optional<Points> min_size;
  std::optional<Points> max_size;
  bool visible = true;  // shown when the application starts
  bool resizable = true;
  bool decorations = true;
  bool keep_above = false;
  bool hide_on_close = false;
  bool keep_alive = true;  // holds the application open
  bool exclude_from_activation = false;
  bool opens_without_focus = false;
  bool destroy_when_hidden = false;
  bool locked_until_launch = false;
  // Blends on sRGB-encoded values: frames render through the plain twin of the
  // surface's sRGB format. A handler may switch it while the window runs.
  bool linear_output = false;
  bool click_through = false;  // pointer input passes through to what lies below
  bool transparent = false;    // asks for a surface with an alpha channel
  // "dark" or "light"; none follows the platform and the desktop.
  std::optional<bool> dark;
  // How the window's text is rasterised: 0 darkens glyph stems, any other
  // mode adapts glyph coverage to the text's colour; none takes mode 1.
  std::optional<std::uint8_t> text_render_mode;
  // Runs when the user (or the shell) closes the window; a transaction that
  // asks to end the application ends it.
  el::TxHandler on_close;
  // Asked whether the application's activation (a second launch) is this
  // window's to handle; the flag tells whether the window is showing.
  el::SharedFn<bool(el::HS, bool, el::Tx&)> on_activate;
  // Runs once, when the window's platform window was first made, with the
  // window's shared record and its key.
  std::function<void(const std::shared_ptr<WindowShared>&, std::string_view key)> on_window_created;
  // Runs once: when the window's first frame reached the screen, or one
  // second after the platform window was made when none did by then.
  std::function<void(const std::shared_ptr<WindowShared>&)> on_launch_ready;
  // The window's runtime, built with the host.
  std::function<std::unique_ptr<runtime::Runtime>(Points size, float scale, bool dark)> make_runtime;
  // Where the window's interaction telemetry goes, while telemetry is on.
  TelemetrySenders telemetry;
  // Shows the window's pop-up menus; empty: every menu is declined.
  popup::PopupService popups;
  // The application's menu bar, shared with the application's handle; none
  // for an application without one.
  std::shared_ptr<native_menu::MenuShared> menu;
  // The tooling's trace of the window's real frames; none when nothing traces them.
  std::shared_ptr<FrameTrace> trace;
  // Whether the window still animates: a pump of the application inbox that
  // found nothing else to do asks for a frame while it answers true.
  std::function<bool()> animating;
  // Told of every frame the window draws, finds unchanged or is asked to
  // redraw without drawing; none: nothing is reported, and no clock is read for it.
  std::optional<FrameHook> present_callback;
  // Draws the window's frames in place of the renderer; none: the renderer draws them.
  std::shared_ptr<DrawHook> draw_hook;
  // Told of every presented frame, with the interaction it ended.
  FrameListener frame_listener;
};

// The record other threads read: visibility, launch state and failure.
struct WindowShared {
  std::atomic<bool> visible{false};
  std::atomic<bool> first_frame{false};
  std::atomic<bool> launched{false};
  std::mutex mutex;
  std::optional<std::string> launch_failure;  // under `mutex`
  std::optional<std::string> take_launch_failure();
  std::optional<std::string> launch_failure_text();
};

// The shell's action queued for the next synchronisation.
enum class ShellAction : std::uint8_t { none, close, exit };

// A pending size request in points, and whether it centres the window.
struct SizeRequest {
  std::optional<Points> size;
  bool centre = false;
};

// A window command carried by a wake event of kind 3.
struct WindowCommand {
  enum class Kind : std::uint8_t { show_and_activate, show, hide, close };
  Kind kind = Kind::show_and_activate;
  std::optional<std::string> token;
};

// The first-frame watchdog: a redraw every 16 ms until the 2 s deadline.
struct Watchdog {
  Instant next_check;
  Instant deadline;
};

// The minimum inner size of a declaration: its minimum, else 420 x 400,
// capped per axis by the maximum.
Points minimum_size(const WindowSpec& spec);
// A size asked of the window, held between that minimum and its maximum.
Points size_within_limits(const WindowSpec& spec, Points size);

class WindowHost final : public AnyHost {
 public:
  // `app` is given to the main window: it runs what is posted to the application.
  WindowHost(WindowSpec spec, std::size_t host_index, std::shared_ptr<LoopProxy> proxy,
             std::optional<AppHandle> app = std::nullopt);
  ~WindowHost() override;

  // AnyHost.
  void new_events(EventLoop& loop, const WakeCause& cause) override;
  std::optional<Instant> next_wake() override;
  void resumed(EventLoop& loop) override;
  void user_event(EventLoop& loop, WakeEvent event) override;
  bool owns_window(WindowId id) const override;
  void window_event(EventLoop& loop, WindowId id, const WindowEvent& event) override;
  bool step(EventLoop& loop) override;
  bool is_closed() const override { return closed_; }
  void close_requested(EventLoop& loop) override;
  void release_presentation() override;
  void destroy() override;
  bool blocks_exit() const override { return spec_.keep_alive; }
  std::optional<std::string_view> key() const override { return spec_.key; }
  HostStatus status() const override;
  bool activate(EventLoop& loop, bool showing) override;
  void pump_inbox(EventLoop& loop) override;
  void show(EventLoop& loop) override;

  // The host's own operations.
  void show(EventLoop& loop, std::optional<std::string> token);
  void hide();
  void close(EventLoop& loop);
  void sync(EventLoop& loop);
  void command(EventLoop& loop, WindowCommand command);
  void apply_size_request();
  // Whether a handler asked for another blending than the surface's.
  bool blend_switch_pending() const;
  // The blending the runtime asks for reaches the surface and the renderer
  // before a frame is drawn; false when the surface refused it.
  bool switch_blend();
  // Carries out the window operations the runtime's handlers asked for.
  void apply_window_operations();
  // A window that draws its own decorations tells its caption buttons what
  // the pointer does over them and what the platform window is.
  void refresh_caption();
  // The placement record: replaced and re-applied, or dropped by a move.
  void set_placement(EventLoop& loop, overlay::PositionMode placement);
  // Moves an X11 window to where its placement puts it on its display.
  void apply_placement(EventLoop& loop);
  const std::optional<overlay::PositionMode>& placement() const { return placement_; }
  // Draws a frame (the platform's redraw event).
  void redraw(EventLoop& loop);
  // The main window's intake of the application inbox: the handle's answers,
  // the posted messages in order, then the requests; a frame only when
  // something changed. `from_wake`: the application's wake asked for it.
  void pump_window(EventLoop& loop, bool from_wake);
  // One event of the window's touch screen; `time` in seconds of a
  // monotonic clock, else the host's own since the process's first touch.
  void on_touch(const platform::Touch& touch, std::optional<double> time = std::nullopt);

  // What tests and the shell read.
  runtime::Runtime& runtime() { return *runtime_; }
  const std::shared_ptr<platform::PlatformWindow>& window() const { return window_; }
  const std::shared_ptr<WindowShared>& shared() const { return shared_; }
  const std::shared_ptr<WindowHandle>& handle() const { return handle_; }
  bool visible() const { return visible_; }
  bool occluded() const { return occluded_; }
  bool displayed() const { return displayed_; }
  bool idle() const { return idle_; }
  // Whether the platform last said the window holds the keyboard.
  bool window_focused() const { return window_focused_; }
  bool first_frame_presented() const { return first_frame_presented_; }
  bool launched() const { return launched_; }
  bool show_pending() const { return show_pending_; }
  const std::optional<Watchdog>& watchdog() const { return watchdog_; }
  std::uint64_t presented_frames() const { return presented_frames_; }
  std::uint64_t skipped_repeats() const { return skipped_repeats_; }
  // The last frame drawn, as it went to the surface (tests compare it).
  const gpu::OffscreenTarget* frame_target() const { return target_ ? &*target_ : nullptr; }
  const surface::Swapchain* swapchain() const { return swapchain_.get(); }
  // The GPU context the window draws with, and its renderer; none before a surface was made.
  const std::optional<gpu::GpuContext>& gpu_context() const { return gpu_; }
  const render::Renderer* renderer() const { return renderer_.get(); }
  // The straight-alpha pass of a surface that composites with straight alpha.
  const gpu::AlphaConvert* straight_alpha() const { return straight_alpha_.get(); }
  void queue_action(ShellAction action) { shell_action_ = action; }
  bool transparent_surface() const { return transparent_surface_; }
  const std::optional<el::Cursor>& applied_cursor() const { return cursor_.applied; }
  const accessibility::HostAccessibility& accessibility() const { return a11y_; }
  void request_size(SizeRequest request);
  // Whether the window is on its way to a size the runtime asked for.
  bool resizing() const { return resize_motion_.moving(); }

 private:
  friend struct WindowCreation;
  // window::create and its failure line.
  void create(EventLoop& loop, std::optional<std::string> token, bool active);
  bool create_gpu(std::string& failure);
  // The colour the window's frames clear to, for the platform window to show
  // until its first frame; none when the runtime has nothing to show yet.
  std::optional<platform::Rgb8> clear_background();
  // The colour each frame clears to before its display list: the runtime's
  // window clear colour, premultiplied.
  std::array<float, 4> frame_clear_color() const;
  void ensure_target();
  void ensure_copy_target();
  // Window events.
  void on_resized(platform::PhysicalSize size);
  void on_scale_changed();
  // The window's place on the screen into the runtime; true when that wants a frame.
  bool apply_position();
  // Reads where the primary display is, from which the window's place counts.
  void read_primary_corner(EventLoop& loop);
  void on_focused(EventLoop& loop, bool focused);
  // The desktop's reduced-motion setting into the runtime, which commits anew when it changed.
  void read_animation_setting();
  // Writes the declaration's text rendering mode into the runtime; the
  // runtime takes it into its text context at its next frame.
  void write_text_render_mode();
  void on_key(const platform::KeyboardInput& input);
  // Nothing waits in the runtime: a release can be handled at once.
  // Control+V (without Shift, Alt or Super) over something that takes a
  // paste asks the clipboard worker for the paste; false for any other key.
  bool ask_for_paste(const el::KeyEvent& key);
  // Pointer movement, leaving and buttons, in the runtime's points.
  void on_pointer(const platform::WindowEvent& event);
  // Hands a drag-out the last pointer event started to the platform drag.
  void take_drag_out();
  // The picture of a dragged element, rendered from the frame the window last drew.
  std::optional<drag_out::DragImage> drag_image(const el::Rect& rect);
  void on_button(const platform::Button& button);
  void on_wheel(const platform::Wheel& wheel);
  // A touchpad's pinch and turn magnify and rotate what is under the pointer.
  void on_pinch(const platform::Pinch& pinch);
  void on_rotation(const platform::Rotation& rotation);
  void on_modifiers(platform::Modifiers modifiers);
  // The held modifiers as the runtime's key word.
  input::ModifiersWord modifiers_word() const;
  // The runtime's cursor for the pointer, shown by the platform window.
  void apply_cursor();
  // Runs a window callback's transaction on the runtime as its handlers' are.
  void apply_tx(runtime::Tx tx);
  // The application inbox.
  struct PumpFacts {
    bool from_wake = false;
    bool work_before = false;     // the runtime had unfinished work when the pump began
    bool intake_changed = false;  // clipboard or pop-up answers were handed in
    bool messages_ran = false;
    bool messages_changed = false;
  };
  // Runs every message posted so far; true when any changed something.
  bool run_messages();
  bool pump_is_busy(const PumpFacts& facts, const AppRequests& taken) const;
  void apply_app_requests(EventLoop& loop, AppRequests taken);
  // The runtime's queued wake-up times become deadlines from its frame time.
  void merge_wakes();
  // The quit path: menus dismissed, file dialogs answered, the loop asked to exit.
  void quit_from_pump(EventLoop& loop);
  // The menu bar published again when it changed since its last publication.
  void sync_menu();
  // Applies the requests deferred in the window's handle before it is attached.
  void take_handle_requests(EventLoop& loop);
  // The runtime's unfinished work, or requests deferred in the handle.
  bool has_work() const;
  void on_input_method(const platform::ImeEvent& event);
  // The platform input method brought in line with the focused field.
  void input_method_step();
  void on_occluded(bool occluded);
  // The step's file drags: queued hovers, drops and cancels handed to the
  // runtime, then the pointer followed while a drag hovers.
  void file_drags(EventLoop& loop);
  std::optional<el::Point> drag_position();
  // The step's launch: the first frame on screen finishes it and carries out a pending show.
  void launch_and_show(EventLoop& loop);
  // The window is ready to be seen (its first frame presented, or its time
  // for one is up): the declaration hears it, and the launch is reported.
  void launch_ready();
  // A window that does not show runs the frame its queued keys, focus changes and drops wait for.
  void hidden_input(EventLoop& loop);
  // Drawing.
  bool run_frame(Instant frame_start, bool wants_frame);
  // The size change a frame left starts the window's motion toward it (at
  // the synchronisation after any frame); each redraw then asks the
  // platform for the size the motion reached.
  void take_resize(Instant now);
  void step_resize(Instant now);
  // The trace of the window's frames opens with its first drawn frame.
  // The refresh rate of the display the window is on, when it reports one.
  std::optional<double> display_refresh_hz() const;
  void open_trace(Instant frame_start);
  // The presented frame's line; true once the trace has all its frames.
  // Hands the frame to the trace under its present id, with the present's
  // feedback (its time, none when `presented` is false).
  bool trace_frame(Instant frame_start, Instant present, bool presented);
  void frame_without_drawing();
  // The first frame is marked presented once a poll of the device finds its work done.
  void confirm_first_present();
  // Encodes the frame: the declaration's drawing, else the renderer's, into
  // `into` (through the straight-alpha pass when the surface takes straight
  // alpha); true when the drawing wants another frame.
  // The renderer draws `region` of its frame, the rest of `into` keeping the
  // frame drawn there before.
  bool encode_frame(gpu::vk::CommandEncoder& encoder, const std::shared_ptr<gpu::vk::TextureView>& into,
                    Instant frame_start, double advanced, const render::Damage& region);
  // What the frame about to be drawn changes against the one presented last,
  // and the part of `texture` (or of the copy target) it must draw.
  struct FrameDamage {
    render::Damage screen;
    render::Damage region;
  };
  FrameDamage frame_damage(const surface::SwapchainTexture& texture, bool direct);
  // The runtime of a window that is not drawn, run as a drag-out waits for:
  // a full frame for queued input or a finished drag, else the light step.
  void run_undrawn();
  // The frame deadline of a visible window.
  void timer_wake(EventLoop& loop);
  void no_frame(pacing::NoFrame mode, Instant now);
  pacing::FrameFacts frame_facts();
  // Helpers.
  void make_visible_now();
  void set_displayed(bool on);
  void publish();
  void request_redraw();
  // After a frame that asked for the next one: the redraw, at once when its
  // frame period is over, else when it is.
  void draw_on(Instant frame_start);
  // The dark flag from the declared theme, else the platform window's, else
  // the desktop's preference, else dark; true when the runtime's changed.
  bool apply_appearance();
  bool minimized() const;
  // The pop-up menus the runtime asked for, offered against the window while
  // it shows; a redraw when that handled any.
  void open_popups();
  // Cancels what is open and answers the queued menus: the window goes.
  void close_popups();
  // File dialogs: the runtime's open dialog started on the back end while the
  // window shows, the back end's answer reported, a dialog refused while the
  // window cannot show it, and everything cancelled when the window goes.
  void open_file_dialog();
  // True when the back end's answer was handed to the runtime.
  bool poll_file_dialog();
  void refuse_hidden_dialog();
  void drop_file_dialogs();
  // The step's last act: the runtime's tree update to the adapter.
  void push_accessibility();
  // The window's place and focus to the adapter.
  void tell_accessibility();

  WindowSpec spec_;
  std::size_t host_index_;
  std::shared_ptr<LoopProxy> proxy_;
  // The main window's application; other windows have none.
  std::optional<AppHandle> app_;
  std::unique_ptr<runtime::Runtime> runtime_;
  runtime::paint::PaintRoad* road_ = nullptr;
  std::shared_ptr<platform::PlatformWindow> window_;
  std::unique_ptr<surface::Swapchain> swapchain_;
  std::unique_ptr<render::Renderer> renderer_;
  std::unique_ptr<render::FrameResources> resources_;
  std::optional<gpu::OffscreenTarget> target_;
  // What the copy target holds, and the clear colour of the frame drawn last.
  render::ImageAges target_ages_;
  std::optional<std::array<float, 4>> drawn_clear_;
  std::optional<gpu::vk::TextureFormat> render_format_;
  // Whether the surface was configured to render through its format's plain twin.
  bool linear_output_ = false;
  // The blending the surface refused last, tried again at each redraw.
  std::optional<bool> refused_blend_;
  std::optional<pacing::RetainedFrame> retained_;
  std::shared_ptr<WindowShared> shared_ = std::make_shared<WindowShared>();
  std::shared_ptr<WindowHandle> handle_ = std::make_shared<WindowHandle>();
  std::shared_ptr<HostAppearance> appearance_ = std::make_shared<HostAppearance>(handle_);
  WindowRequests requests_{handle_};
  // No pop-up service on this desktop: each menu is answered as cancelled when it opens.
  popup::HostPopup popups_;
  // Drags out of the window that ended; the next runtime frame delivers them.
  std::shared_ptr<DragOutHost> drag_out_ = std::make_shared<DragOutHost>();
  // Files dragged over the window: the platform's reports until the next
  // step, the pointer probe while a drag hovers and the point it last gave.
  std::vector<input::file_drag::FileDragBatch> drops_;
  std::unique_ptr<DragObserver> drag_observer_;
  std::optional<el::Point> drag_point_;
  // The back end's dialog for the runtime's open file dialog, under its id.
  struct NativeFileDialog {
    std::uint64_t id = 0;
    std::unique_ptr<input::file_dialog::PendingDialog> pending;
  };
  std::optional<NativeFileDialog> native_dialog_;
  // The host's hold on the application's menu bar, from its start to its end.
  std::optional<native_menu::NativeMenu> menu_;
  // Accessibility: the adapter lives while the platform window does; its
  // thread wakes the window for the accessibility kind.
  accessibility::HostAccessibility a11y_{[handle = handle_] { handle->request(WakeKind::accessibility); }};
  std::shared_ptr<SurfaceShared> surface_shared_ = std::make_shared<SurfaceShared>();
  SurfaceStats stats_;

  // Timers.
  pacing::Nanos backoff_ = pacing::backoff_floor;
  std::optional<Instant> next_draw_;
  std::optional<Watchdog> watchdog_;
  std::optional<Instant> launch_deadline_;
  std::optional<Instant> hidden_check_;
  std::optional<Instant> last_frame_;
  std::optional<Instant> trace_start_;  // when the trace of the window's frames opened
  // The presentation feedback of traced frames that the trace has not taken yet.
  std::shared_ptr<present_time::Feedback> present_feedback_ = std::make_shared<present_time::Feedback>();
  std::uint64_t next_present_id_ = 1;
  // The last drawn frame asked for the next one at once, and no frame was
  // skipped or left undrawn since: a traced frame drawn now follows it directly.
  bool drawing_on_ = false;
  // A window drawing on draws its next frame one frame period after the last
  // one started, not sooner: a surface whose present does not wait for the
  // display (a software one on X11) would otherwise draw as fast as it can.
  std::optional<Instant> paced_redraw_;

  // Flags.
  bool visible_ = false;
  bool occluded_ = false;
  bool timer_redraw_ = false;
  bool displayed_ = false;
  bool first_frame_presented_ = false;
  // Set once the device has done the work submitted up to the first frame's
  // present; the frame counts as presented then. None: no first frame awaits.
  std::shared_ptr<std::atomic<bool>> first_present_done_;
  bool show_pending_ = false;
  bool launched_ = false;
  bool launch_callback_fired_ = false;
  bool started_ = false;
  bool closed_ = false;
  bool idle_ = false;
  bool created_once_ = false;
  bool on_exit_done_ = false;
  bool redraw_wanted_ = false;
  bool transparent_surface_ = false;
  bool window_focused_ = false;  // as the platform last said, for the adapter
  el::CursorState cursor_;
  std::optional<std::uint64_t> hidden_stamp_;
  ShellAction shell_action_ = ShellAction::none;
  bool minimize_request_ = false;
  std::optional<SizeRequest> size_request_;
  runtime::WindowResizeMotion resize_motion_;
  std::optional<Points> asked_size_;  // the size the host last asked the platform for
  std::optional<platform::PhysicalPosition> requested_position_;
  // The primary display's corner as the window last read it (device pixels).
  platform::PhysicalPosition primary_corner_;
  std::optional<overlay::PositionMode> placement_;
  platform::Modifiers modifiers_;
  std::string applied_title_;
  std::uint64_t presented_frames_ = 0;
  std::uint64_t skipped_repeats_ = 0;
  bool ime_allowed_ = false;                           // as last told to the platform window
  std::optional<std::array<float, 4>> ime_area_sent_;  // the input-method area last told, in points
  // The context the surface, renderer and targets were made on; kept when the window goes
  // so that a window made anew draws on the same device while it can present there.
  std::optional<gpu::GpuContext> gpu_;
  surface::GpuShare gpu_share_;
  std::unique_ptr<gpu::AlphaConvert> straight_alpha_;  // only for a straight-alpha surface
};

// Builds a window host from its declaration at the registry's index.
class WindowDeclaration final : public WindowDecl {
 public:
  explicit WindowDeclaration(WindowSpec spec) : spec_(std::move(spec)) {}
  std::string_view key() const override { return spec_.key; }
  std::unique_ptr<AnyHost> build(HostInputs inputs) override;

 private:
  WindowSpec spec_;
};

}  // namespace kelp::windows
