/*
 * Runs an application's windows on a virtual desktop and records what it shows as images, video, a
 * strip, a trace or an element tree. Run::start reads the script and backdrop, plans the frames,
 * brings up the GPU and creates the windows; Run::frames then goes through the plan. Each frame
 * replays the script events that are due, steps the windows, composes them over the backdrop and
 * queues a readback. Pixels come back later through the ring, and write_out sends each frame to
 * the outputs its tag names. Time is virtual, so the wall clock serves only for the timings
 * reported.
 */
#include "kelp/tooling/desktop/run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <variant>

#include "base/quoted.h"
#include "kelp/app/app.h"
#include "kelp/app/menu_bar.h"
#include "kelp/gpu/context.h"
#include "kelp/gpu/offscreen.h"
#include "kelp/input/file_dialog/file_dialog.h"
#include "kelp/native_menu/native_menu.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/tooling/capture.h"
#include "kelp/tooling/crop.h"
#include "kelp/tooling/desktop/composite.h"
#include "kelp/tooling/desktop/run_window.h"
#include "kelp/tooling/desktop/window_manager.h"
#include "kelp/tooling/exit_with_message.h"
#include "kelp/tooling/frame_plan.h"
#include "kelp/tooling/keycaps/overlay.h"
#include "kelp/tooling/keycaps/script_input.h"
#include "kelp/tooling/record/frame_writers.h"
#include "kelp/tooling/record/readback.h"
#include "kelp/tooling/record/save_png.h"
#include "kelp/tooling/record/video_args.h"
#include "kelp/tooling/script/load.h"
#include "kelp/tooling/script/menu_step.h"
#include "kelp/tooling/strip.h"
#include "kelp/tooling/trace/frame_line.h"
#include "kelp/tooling/trace/json_text.h"
#include "kelp/tooling/trace/run_outputs.h"
#include "kelp/tooling/trace/trace_file.h"
#include "kelp/tooling/trace/tree.h"
#include "kelp/windows/choose_window.h"

namespace kelp::desktop {
namespace {

namespace kind = tooling::script::kind;
using tooling::exit_with_message;
using tooling::script::ScriptEvent;

// Windows, compositor, target and overlay are all created with this one format, since they draw
// into or read from each other's textures.
constexpr auto kFormat = gpu::vk::TextureFormat::Rgba8UnormSrgb;
constexpr std::uint32_t kLargestBackdrop = 16384;
// Bounds the extra passes in step_all, so that a window which asks for another frame each time
// cannot hold the run in one instant.
constexpr int kFollowUpPasses = 8;
// In seconds. A frame's time is i * dt and may fall a rounding error short of an event's time;
// without the slack that event would wait a whole frame.
constexpr double kDueSlack = 1e-9;

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string decimal(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// Crop regions cut the tiles of a strip; alone they have nothing to cut.
void refuse_unbuilt(const tooling::ToolingArgs& options) {
  if (!options.crop_rects.empty() && !options.strip)
    exit_with_message("--crop without --strip in a --desktop run is not built yet");
}

// A cut of the output in pixels: the part of `r` (window pixels) that lies
// on the output once the window's corner sits at `origin` (output pixels).
std::optional<tooling::strip::PixelRect> on_output(const tooling::strip::PixelRect& r, double origin_x,
                                                  double origin_y, std::uint32_t width, std::uint32_t height) {
  // Clips the rectangle to the output. With r.x = 20, a width of 120 and an origin of -50, the
  // left edge -30 becomes 0 and the right edge is 90, so 90 pixels remain. The caller passes
  // rounded origins, so the casts below drop no fraction.
  const double x0 = std::max(0.0, origin_x + r.x), y0 = std::max(0.0, origin_y + r.y);
  const double x1 = std::min<double>(width, origin_x + r.x + r.width);
  const double y1 = std::min<double>(height, origin_y + r.y + r.height);
  // A rectangle that merely touches the output's edge has no pixels and counts as outside.
  if (!(x1 > x0 && y1 > y0)) return std::nullopt;
  return tooling::strip::PixelRect{.x = static_cast<std::uint32_t>(x0),
                                   .y = static_cast<std::uint32_t>(y0),
                                   .width = static_cast<std::uint32_t>(x1 - x0),
                                   .height = static_cast<std::uint32_t>(y1 - y0)};
}

// Leaves the process on a failure, which is possible because start calls it before the GPU is up.
// The size limit is checked on the decoded image.
pixels::RgbaImage read_backdrop(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) exit_with_message(path + ": " + std::strerror(errno));
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto decoded = pixels::decode(bytes, 1u << 20);
  if (!decoded) exit_with_message(path + ": " + decoded.error());
  if (decoded->width > kLargestBackdrop || decoded->height > kLargestBackdrop)
    exit_with_message(path + ": " + std::to_string(decoded->width) + "x" + std::to_string(decoded->height) +
                      " pixels; a backdrop is at most " + std::to_string(kLargestBackdrop) + " pixels a side");
  return std::move(*decoded);
}

// Events that go to the key window and have no place on the desktop. Paste is one of them.
bool is_keyboard_class(const ScriptEvent& e) {
  return std::holds_alternative<kind::Key>(e.kind) || std::holds_alternative<kind::CodedKey>(e.kind) ||
         std::holds_alternative<kind::KeyRelease>(e.kind) || std::holds_alternative<kind::RawKey>(e.kind) ||
         std::holds_alternative<kind::Paste>(e.kind);
}

// The recorded picture. A global point p lands on pixel (p - origin) * scale, which is how
// composite_frame and snap_crop place a window.
struct Output {
  std::uint32_t width = 0, height = 0;  // pixels
  float points_w = 0, points_h = 0;
  el::Point origin;  // global desktop points
};

// One desktop run. Call start once, and frames only if it succeeded, because frames uses the
// optional members that start fills. The options are held by reference and must outlive the
// object.
class Run {
 public:
  Run(std::vector<AppWindow> windows, std::size_t chosen, const tooling::ToolingArgs& options, bool reopen_handled)
      : options_(options), chosen_(chosen), reopen_handled_(reopen_handled), app_windows_(std::move(windows)) {}

  // Failures once the GPU is up are returned, as the frames' are.
  std::expected<void, std::string> start();
  // Every planned frame, then the outputs finished; a failure is returned
  // so that the GPU and the writers are gone before the process ends.
  std::expected<void, std::string> frames();

 private:
  // This and the other functions that return an optional string give the reason for a failure; an
  // empty result means success.
  std::optional<std::string> replay_due(double t);
  std::optional<std::string> replay(const ScriptEvent& event, double t);
  void reopen(double t);
  std::optional<std::string> press_shortcut(const shortcuts::keys::Shortcut& chord) const;
  // Each application's global shortcuts, attached once with no desktop behind them.
  void attach_shortcuts();
  // The key window when `has` holds for it, else the first other window
  // from the top of the stack for which it does.
  std::optional<std::size_t> first_window(const std::function<bool(const RunWindow&)>& has) const;
  // A pop-up menu or file-dialog answer, to the window that has one open.
  std::optional<std::string> answer(const ScriptEvent& event, bool (RunWindow::*has)() const, std::string none);
  void step_all(double dt, double t);
  std::expected<void, std::string> composite_frame(std::uint64_t i, double t);
  std::expected<void, std::string> write_out(std::vector<tooling::record::ReadFrame> frames);

  std::expected<void, std::string> save_tree(double t);
  std::expected<void, std::string> print_first_pixels();
  std::expected<void, std::string> frame(std::uint64_t i);
  // The snapshot's cut to the --crop element of the --window window, in output pixels.
  std::expected<std::optional<tooling::strip::PixelRect>, std::string> snap_crop() const;
  std::expected<void, std::string> write_strip() const;

  const tooling::ToolingArgs& options_;
  std::size_t chosen_;  // the window --window names: the one --tree describes
  bool reopen_handled_ = false;
  // The specs are moved into the windows by start, so nothing may read them after its loop.
  std::vector<AppWindow> app_windows_;
  std::vector<ScriptEvent> events_;
  // The first event not yet replayed. Events are taken strictly in stored order, so one that is
  // not due holds back those behind it.
  std::size_t next_event_ = 0;
  displays::DisplayLayout layout_;
  tooling::headless::FramePlan plan_;
  Output output_;
  float scale_ = 2;
  bool dark_ = true;
  // Declared ahead of the desktop, compositor, target, ring and overlay that are built from it.
  // Members are destroyed in reverse order, so the context outlives them; keep it above them.
  std::optional<gpu::GpuContext> context_;
  std::uint32_t largest_side_ = 0;
  // Not owned: desktop_ holds the windows. An index here is the same window's index in desktop_,
  // its stack and chosen_, so the order must not change.
  std::vector<RunWindow*> run_windows_;
  // One entry for each application, not for each window, kept for the length of the run.
  std::vector<shortcuts::ShortcutAttachment> shortcuts_;
  // The application's bar, served in-process: scripted menu steps pick its
  // items and their actions reach the windows as the application's messages.
  std::shared_ptr<native_menu::MenuShared> menu_;
  std::optional<native_menu::NativeMenu> served_menu_;
  std::optional<DesktopWindows> desktop_;
  std::optional<composite::Compositor> compositor_;
  std::optional<gpu::OffscreenTarget> target_;
  std::optional<tooling::record::Readback> ring_;
  std::optional<tooling::record::FrameWriters> writers_;
  std::optional<tooling::keycaps::KeycapOverlay> overlay_;
  std::optional<tooling::trace::TraceWriter> trace_;  // of the --window window
  // Set while the snapshot's frame is composed and read when its pixels come back, which may be
  // some frames later.
  std::optional<tooling::strip::PixelRect> snap_crop_;
  std::vector<tooling::strip::PixelRect> strip_rects_;
  std::vector<pixels::RgbaImage> strip_tiles_;
  std::uint64_t video_frames_ = 0;
  double gpu_init_ms_ = 0;
  std::vector<double> frame_ms_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

std::expected<void, std::string> Run::start() {
  if (options_.list_scenes) exit_with_message("--list-scenes lists one window's scenes; drop --desktop");
  refuse_unbuilt(options_);
  scale_ = options_.scale_or_default();
  dark_ = options_.theme != "light";
  // The script comes first because both the display layout and the number of frames depend on it.
  const std::optional<json::Value> script_json = tooling::script::read_file(options_);
  if (script_json) {
    auto loaded = tooling::script::load(*script_json);
    if (!loaded) exit_with_message(loaded.error());
    events_ = std::move(*loaded);
  }
  const pixels::RgbaImage backdrop = read_backdrop(*options_.desktop);
  // Without displays of its own the desktop is the output's size: --size,
  // else the backdrop's.
  const displays::SizePoints default_size =
      options_.size ? displays::SizePoints{options_.size->width, options_.size->height}
                    : displays::SizePoints{backdrop.width / scale_, backdrop.height / scale_};
  auto layout = displays::parse(script_json ? &*script_json : nullptr, default_size, scale_);
  if (!layout) exit_with_message(layout.error());
  layout_ = std::move(*layout);
  auto planned = tooling::headless::frame_plan(options_, tooling::script::script_times(events_));
  if (!planned) exit_with_message(planned.error());
  plan_ = *planned;
  // A reference into layout_, used until the windows are placed, so layout_ must not be replaced
  // meanwhile.
  const displays::VirtualDisplay& primary = displays::primary(layout_);
  // With --size the output may differ from the primary display's size, but it still starts at that
  // display's corner.
  output_.points_w = options_.size ? options_.size->width : static_cast<float>(primary.width);
  output_.points_h = options_.size ? options_.size->height : static_cast<float>(primary.height);
  output_.origin = {static_cast<float>(primary.x), static_cast<float>(primary.y)};

  const auto gpu_start = std::chrono::steady_clock::now();
  auto context = gpu::init(gpu::shared(), nullptr, 0, 0, false);
  if (!context) exit_with_message(context.error());
  context_.emplace(std::move(*context));
  largest_side_ = context_->device->limits().max_texture_dimension_2d;
  const double w = std::round(output_.points_w * scale_), h = std::round(output_.points_h * scale_);
  // Written as a negated test so that NaN is refused too. A size of 300 x 200 points at scale 2
  // gives 600 x 400 pixels, while 0 x 100 fails on the width. From here on failures are returned,
  // since the GPU is up.
  if (!(w >= 1 && h >= 1 && w <= largest_side_ && h <= largest_side_))
    return std::unexpected("--desktop: the output, " + tooling::record::shortest_decimal(output_.points_w) + "x" +
                           tooling::record::shortest_decimal(output_.points_h) + " points at --scale " +
                           tooling::record::shortest_decimal(scale_) + ", must be 1 to " +
                           std::to_string(largest_side_) + " pixels a side");
  output_.width = static_cast<std::uint32_t>(w);
  output_.height = static_cast<std::uint32_t>(h);

  // Copied now because the loop below moves the specs away, and the overlay needs the font names
  // near the end.
  const std::string sans = app_windows_.front().spec.sans_family, mono = app_windows_.front().spec.mono_family;
  // The bar is the application's; each window's declaration carries a copy.
  menu_ = app::menu_bar(app_windows_.front().spec);
  std::vector<std::unique_ptr<DesktopWindow>> windows;
  for (std::size_t i = 0; i < app_windows_.size(); ++i) {
    AppWindow& a = app_windows_[i];
    // Size and placement are read before the spec is moved into the window a few lines down.
    const float ww = a.spec.geometry.width, wh = a.spec.geometry.height;
    const std::optional<displays::Placement> asked = a.spec.geometry.placement;
    // --scene is the selected window's starting point.
    auto window = std::make_unique<RunWindow>(a.key, std::move(a.spec), dark_, scale_, *context_, kFormat,
                                              i == chosen_ ? options_.scene : std::nullopt);
    // Where the window asks to be, else centred on the primary display, on whole points.
    window->request_placement(asked.value_or(displays::Placement{
        .position = displays::FrameIn{.x = static_cast<float>(std::round((primary.width - ww) / 2)),
                                      .y = static_cast<float>(std::round((primary.height - wh) / 2)),
                                      .width = ww,
                                      .height = wh}}));
    // The pointer is taken before ownership moves on. Moving a unique_ptr leaves the window where
    // it is, so the pointer stays valid.
    run_windows_.push_back(window.get());
    windows.push_back(std::move(window));
  }
  desktop_.emplace(std::move(windows), output_.origin, scale_);
  // Needs run_windows_ filled, and has to come before the first event can press a shortcut.
  attach_shortcuts();
  served_menu_.emplace(native_menu::NativeMenu::install(menu_, true));
  if (options_.trace) {
    const RunWindow& traced = *run_windows_[chosen_];
    trace_.emplace(tooling::trace::write_header(*options_.trace, "virtual", static_cast<float>(traced.frame().width),
                                                static_cast<float>(traced.frame().height), plan_.fps, scale_));
    trace_->trace_all = options_.trace_all;
    tooling::trace::trace_window(*trace_, run_windows_[chosen_]->runtime());
  }
  // From points to pixels: a region 60 x 40 at scale 2 is cut as 120 x 80.
  strip_rects_ = tooling::strip::pixel_rects(options_.crop_rects, scale_);
  // The strip is put together only after the last frame, so its size is checked here rather than
  // after all the frames have been rendered.
  if (options_.strip)
    if (auto fits = tooling::strip::check_size(tooling::strip::dumped_frames(plan_.frames, options_.every),
                                               output_.width, output_.height, strip_rects_,
                                               tooling::strip::gap_for(scale_), options_.cols);
        !fits)
      return std::unexpected(fits.error());
  compositor_.emplace(*context_, kFormat, output_.width, output_.height, backdrop);
  target_ = gpu::offscreen_target(*context_, output_.width, output_.height, kFormat);
  ring_.emplace(*context_, *target_);
  writers_.emplace(output_.width, output_.height);
  if (options_.video)
    if (auto spawned = tooling::record::spawn_video_writer(*writers_, *options_.video, plan_.fps); !spawned) return spawned;
  if (options_.keys || options_.pointer)
    overlay_.emplace(options_,
                     tooling::keycaps::OverlaySetup{.width = output_.points_w,
                                                    .height = output_.points_h,
                                                    .scale = scale_,
                                                    .sans_family = sans,
                                                    .mono_family = mono},
                     *context_, kFormat);
  gpu_init_ms_ = ms_since(gpu_start);
  // Frame 0 replays its events before it steps the windows. If one is due at time 0, the windows
  // must be placed and have their elements already, or its target could not be found. Marks need
  // no target and do not count.
  const auto first = std::ranges::find_if(events_, [](const ScriptEvent& e) { return !std::holds_alternative<kind::Mark>(e.kind); });
  if (first != events_.end() && first->time <= kDueSlack) {
    desktop_->settle(layout_, 0);
    // A step of 0 builds the content without moving time. The second settle takes in what the
    // windows asked for while stepping.
    for (RunWindow* w : run_windows_) w->step(0);
    desktop_->settle(layout_, 0);
  }
  return {};
}

// Sends one event to whatever it addresses. Marks do nothing here, and an event that matches no
// branch passes without an error.
std::optional<std::string> Run::replay(const ScriptEvent& event, double t) {
  if (std::holds_alternative<kind::Mark>(event.kind)) return std::nullopt;
  // Resolved for every event but marks, even where the branch makes no use of the point, so a key
  // that no visible window holds ends the run.
  const std::optional<el::Point> p = desktop_->resolve_point(event);
  if (!p) {
    // std::get throws for any other kind of target, so this relies on resolve_point giving up only
    // on a target named by key.
    const auto& key = std::get<tooling::script::KeyTarget>(event.target).key;
    return "script: no element with key " + key + " in a visible window";
  }
  std::optional<std::string> failed;
  if (const std::optional<PointerClass> cls = pointer_class(event)) {
    failed = desktop_->route_pointer(event, *cls, *p);
  } else if (std::holds_alternative<kind::FileDrag>(event.kind)) {
    failed = desktop_->route_file_drag(event, *p);
  } else if (const auto* focus = std::get_if<kind::WindowFocus>(&event.kind)) {
    desktop_->set_active(focus->focused);
  } else if (const auto* chord = std::get_if<kind::GlobalShortcut>(&event.kind)) {
    failed = press_shortcut(chord->chord);
  } else if (const auto* menu = std::get_if<kind::MenuActivate>(&event.kind)) {
    if (auto picked = tooling::script::activate_menu_item(menu_, menu->id); !picked) failed = picked.error();
  } else if (std::holds_alternative<kind::Reopen>(event.kind)) {
    reopen(t);
  } else if (std::holds_alternative<kind::PopupMenuAnswer>(event.kind)) {
    failed = answer(event, &RunWindow::has_popup_menu, "script pop-up menu: no pop-up menu is open");
  } else if (std::holds_alternative<kind::FileDialogAnswer>(event.kind)) {
    failed = answer(event, &RunWindow::has_file_dialog,
                    std::string("script file dialog: ") + input::file_dialog::kNoDialogOpen);
  } else if (is_keyboard_class(event) && desktop_->key() && desktop_->active()) {
    // Without a key window, or with the desktop inactive, keyboard events are dropped. That is no
    // failure, and the overlay still shows them.
    failed = desktop_->window(*desktop_->key()).deliver_event(event, {});
  }
  // Leaves before the overlay is told, so a failed event gets no caption.
  if (failed) return failed;
  // Captions and ripples show what the script did, whichever window took it.
  if (overlay_) tooling::keycaps::record_script_event(overlay_->state(), event, *p);
  return std::nullopt;
}

std::optional<std::size_t> Run::first_window(const std::function<bool(const RunWindow&)>& has) const {
  const std::optional<std::size_t> key = desktop_->key();
  if (key && has(*run_windows_[*key])) return key;
  // The stack runs from bottom to top, hence the reverse walk. The key window was asked above and
  // is skipped here.
  for (auto w = desktop_->stack().rbegin(); w != desktop_->stack().rend(); ++w)
    if (*w != key && has(*run_windows_[*w])) return *w;
  return std::nullopt;
}

void Run::attach_shortcuts() {
  // Pairs each application's shared state with its shortcut link. The address tells whether two
  // windows belong to the same application.
  std::vector<std::pair<windows::AppShared*, std::shared_ptr<shortcuts::ShortcutLink>>> attached;
  for (RunWindow* w : run_windows_) {
    const windows::AppHandle app = w->handle();
    // A later window of a known application gets the link already made, so that one press reaches
    // one set of registrations.
    const auto same = std::ranges::find(attached, &app.shared(), [](const auto& a) { return a.first; });
    if (same != attached.end()) {
      w->serve_shortcuts(same->second);
      continue;
    }
    shortcuts_.push_back(shortcuts::attach_shortcuts(shortcuts::shortcuts_of(app.weak().lock()), app.weak(),
                                                     {.waker = [] {}, .no_platform = true}));
    attached.emplace_back(&app.shared(), shortcuts_.back().link());
    w->serve_shortcuts(shortcuts_.back().link());
  }
}

// The key window's application first, then the others from the top of the
// stack, until one has the chord registered.
std::optional<std::string> Run::press_shortcut(const shortcuts::keys::Shortcut& chord) const {
  std::optional<std::string> first_reason;
  // Returns true when the window's application took the chord. Only the first refusal is kept, so
  // if all refuse, the message is the key window's where there is one.
  const auto offer = [&](std::size_t w) {
    std::optional<std::string> reason = run_windows_[w]->press_shortcut(chord);
    if (reason && !first_reason) first_reason = std::move(reason);
    return !reason;
  };
  const std::optional<std::size_t> key = desktop_->key();
  if (key && offer(*key)) return std::nullopt;
  for (auto w = desktop_->stack().rbegin(); w != desktop_->stack().rend(); ++w)
    if (*w != key && offer(*w)) return std::nullopt;
  // The fallback text applies when there was no window to ask.
  return "script shortcut: " + first_reason.value_or(shortcuts::ShortcutError::app_not_running().message());
}

std::optional<std::string> Run::answer(const ScriptEvent& event, bool (RunWindow::*has)() const, std::string none) {
  // `has` points to a RunWindow member function, which lets pop-up menus and file dialogs share
  // this search.
  const std::optional<std::size_t> w = first_window([has](const RunWindow& window) { return (window.*has)(); });
  if (!w) return none;
  return run_windows_[*w]->deliver_event(event, {});
}

// The application opened again with no window named: its windows' own
// handlers first, else the window hidden last (or the fallback) comes back.
void Run::reopen(double t) {
  // A function rather than a stored list, because the handlers and the settle below can change
  // which windows are shown; it is called again after them.
  const auto statuses = [&] {
    std::vector<windows::WindowStatus> out;
    for (const RunWindow* w : run_windows_) {
      const RunWindow::ReopenState s = w->reopen_state();
      out.push_back({.stamp = s.last_hidden, .live = s.reopenable, .veto = s.shown, .fallback = s.fallback});
    }
    return out;
  };
  bool any_open = false;
  for (const windows::WindowStatus& s : statuses()) any_open = any_open || (s.live && s.veto);
  bool handled = reopen_handled_;
  // The call stands on the left of || on purpose: the other way round, the first handler to return
  // true would keep the remaining windows from being told.
  for (RunWindow* w : run_windows_) handled = w->reopen(any_open) || handled;
  if (handled) return;
  // Applies what the handlers asked for, so that the choice below sees the windows as they now
  // are.
  desktop_->settle(layout_, t);
  const std::optional<std::size_t> chosen = windows::choose_window(statuses());
  if (!chosen) return;
  desktop_->raise_and_focus(*chosen,
                            run_windows_[*chosen]->command({.kind = windows::WindowCommand::Kind::show_and_activate}));
}

// Replays everything due by t in one go. At 60 frames a second an event at 0.02 s misses frame 1
// (0.0167) and is replayed at frame 2 (0.0333). The first failure stops the rest.
std::optional<std::string> Run::replay_due(double t) {
  for (; next_event_ < events_.size() && events_[next_event_].time <= t + kDueSlack; ++next_event_)
    if (auto failed = replay(events_[next_event_], t)) return failed;
  return std::nullopt;
}

// Brings all windows to time t. The first settle applies what the events just asked for, the
// second what the step brought about; both must come before the frames are read for drawing.
void Run::step_all(double dt, double t) {
  desktop_->settle(layout_, t);
  for (RunWindow* w : run_windows_) w->step(dt);
  if (served_menu_) served_menu_->sync();
  desktop_->settle(layout_, t);
  // Windows that want another frame get it at the same instant, with a step of 0, so that a change
  // passed between them is seen in this frame and not in the next.
  for (int pass = 0; pass < kFollowUpPasses; ++pass) {
    bool framed = false;
    for (RunWindow* w : run_windows_) {
      // A hidden window is not drawn; stepping it here could use up the passes for nothing.
      if (!w->visible() || !w->needs_frame()) continue;
      w->step(0);
      framed = true;
    }
    desktop_->settle(layout_, t);
    if (!framed) break;
  }
}

std::expected<void, std::string> Run::composite_frame(std::uint64_t i, double t) {
  std::vector<composite::WindowDraw> draws;
  // Bottom window first, so the draw list is in stacking order.
  for (std::size_t s : desktop_->stack()) {
    RunWindow& w = *run_windows_[s];
    if (!w.visible()) continue;
    const Frame f = w.frame();
    // Even an empty window counts as one pixel a side. snap_crop repeats this rounding and must
    // stay in step with it.
    const double pw = std::max(1.0, std::round(f.width * scale_)), ph = std::max(1.0, std::round(f.height * scale_));
    if (pw > largest_side_ || ph > largest_side_)
      return std::unexpected("--desktop: window " + std::string(w.key()) + " is " + decimal(pw, 0) + "x" +
                             decimal(ph, 0) + " pixels, over the GPU's " + std::to_string(largest_side_) + " a side");
    // Three outcomes: an error ends the run, an empty result leaves this window out of the frame,
    // and a draw is added to the list.
    auto drawn = w.draw(s);
    if (!drawn) return std::unexpected(drawn.error());
    if (!*drawn) continue;
    composite::WindowDraw d = **drawn;
    // Relative to the output's corner and on whole pixels: a window at x = 1460 on a desktop that
    // starts at 1440 begins at pixel 40 at scale 2.
    d.origin_x = static_cast<float>(std::round((f.x - output_.origin.x) * scale_));
    d.origin_y = static_cast<float>(std::round((f.y - output_.origin.y) * scale_));
    d.key_window = desktop_->active() && desktop_->key() == s;
    draws.push_back(std::move(d));
  }
  const tooling::headless::FrameCapture capture = tooling::headless::capture_of(plan_, options_, i);
  // The element is looked up now, while the windows stand as drawn. By the time the pixels are
  // read back it may have moved.
  if (capture.snap) {
    auto cut = snap_crop();
    if (!cut) return std::unexpected(cut.error());
    snap_crop_ = *cut;
  }
  // Making room can hand back finished frames. They must go through write_out, or their images and
  // video frames would be lost.
  std::vector<tooling::record::ReadFrame> ready = ring_->make_room();
  if (auto written = write_out(std::move(ready)); !written) return written;
  gpu::vk::CommandEncoder encoder(context_->device, "desktop");
  compositor_->frame(encoder, draws, scale_, target_->view);
  if (overlay_) {
    // Captions follow the theme of the active key window. With no such window, or one that does
    // not tell its theme, the run's own theme applies.
    const bool key_dark = desktop_->key() && desktop_->active()
                              ? run_windows_[*desktop_->key()]->is_dark().value_or(dark_)
                              : dark_;
    overlay_->frame(key_dark ? el::overlay::CapTheme::Dark : el::overlay::CapTheme::Light, t);
    overlay_->encode(encoder, target_->view);
  }
  // Recorded after the overlay, so that the captions are in the copied pixels, and before the
  // encoder is finished.
  ring_->copy(encoder, *target_, capture);
  if (!context_->queue->submit(encoder.finish())) return std::unexpected("the GPU refused a frame");
  ring_->submitted();
  return write_out(ring_->poll());
}

// One frame may serve several outputs, as its tag says. The video comes last because it takes the
// pixels by move, while the others still need them.
std::expected<void, std::string> Run::write_out(std::vector<tooling::record::ReadFrame> frames) {
  for (tooling::record::ReadFrame& f : frames) {
    const tooling::headless::FrameCapture tag = f.tag;
    if (tag.dump && options_.strip) {
      const pixels::RgbaImage frame{.width = output_.width, .height = output_.height, .pixels = f.rgba};
      auto tile = tooling::strip::stack_crops(frame, strip_rects_, tooling::strip::gap_for(scale_));
      if (!tile) return std::unexpected(tile.error());
      strip_tiles_.push_back(std::move(*tile));
    }
    if (tag.dump && options_.out) {
      // Files are numbered from the first recorded frame: with a start frame of 30, frame 32 is
      // named as 2.
      const std::filesystem::path file =
          std::filesystem::path(*options_.out) / tooling::headless::frame_file_name(tag.index - plan_.start_frame);
      if (auto sent = writers_->send_png(file, output_.width, output_.height, f.rgba); !sent) return sent;
    }
    if (tag.snap && options_.snap && snap_crop_) {
      // A cut snapshot is small: it is written at once rather than queued.
      const std::vector<std::uint8_t> cut = tooling::crop::crop_pixels(f.rgba, output_.width, *snap_crop_);
      if (auto saved = tooling::record::save_png(*options_.snap, snap_crop_->width, snap_crop_->height, cut); !saved)
        return std::unexpected(*options_.snap + ": " + saved.error());
    } else if (tag.snap && options_.snap) {
      if (auto sent = writers_->send_png(*options_.snap, output_.width, output_.height, f.rgba); !sent) return sent;
    }
    if (tag.video) {
      ++video_frames_;
      if (auto sent = writers_->send_video(output_.width, output_.height, std::move(f.rgba)); !sent) return sent;
    }
  }
  return {};
}

// The first frame's pixels are readable: how long everything before took.
std::expected<void, std::string> Run::print_first_pixels() {
  // Takes out all frames still in the ring, so the time printed below includes their readback.
  std::vector<tooling::record::ReadFrame> drained = ring_->drain();
  // Zero when the ring held no frame to read back.
  const std::size_t bytes = drained.empty() ? 0 : drained.back().rgba.size();
  const auto ms = [](double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); };
  // The keys in the order the line gives them.
  std::string line = "kelp-first-pixels {\"frame_cpu_ms\":";
  // Needs one entry in frame_ms_, which frame adds just before it calls this function.
  ms(frame_ms_.front()).to_json(line);
  line += ",\"gpu_init_ms\":";
  ms(gpu_init_ms_).to_json(line);
  line += ",\"headless_ms\":";
  ms(ms_since(started_)).to_json(line);
  line += ",\"pixel_bytes\":";
  json::Value(static_cast<std::uint64_t>(bytes)).to_json(line);
  line += "}\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  // The drained frames have left the ring, so this is their only way to the outputs.
  return write_out(std::move(drained));
}

std::expected<std::optional<tooling::strip::PixelRect>, std::string> Run::snap_crop() const {
  // An empty result means that the snapshot keeps the whole output.
  if (!options_.crop_key) return std::nullopt;
  RunWindow& w = *run_windows_[chosen_];
  const Frame f = w.frame();
  const auto pw = static_cast<std::uint32_t>(std::max(1.0, std::round(f.width * scale_)));
  const auto ph = static_cast<std::uint32_t>(std::max(1.0, std::round(f.height * scale_)));
  // Gives the element's rectangle in the window's own pixels, which on_output then shifts to the
  // output. An element 10 points into a window at 20 starts at (20 + 10) * 2 = 60 at scale 2.
  auto in_window = tooling::crop::resolve(w.runtime(), options_, pw, ph, scale_);
  if (!in_window) return std::unexpected(in_window.error());
  if (!*in_window) return std::nullopt;
  // The offsets are rounded just as in composite_frame. Rounding them otherwise could shift the
  // cut by a pixel against the drawn window.
  const std::optional<tooling::strip::PixelRect> cut =
      on_output(**in_window, std::round((f.x - output_.origin.x) * scale_), std::round((f.y - output_.origin.y) * scale_),
                output_.width, output_.height);
  if (!cut) return std::unexpected("--crop " + base::quoted(*options_.crop_key) + ": the element is empty or outside the frame");
  return cut;
}

std::expected<void, std::string> Run::write_strip() const {
  const std::optional<pixels::RgbaImage> canvas =
      tooling::strip::compose(strip_tiles_, tooling::strip::gap_for(scale_), options_.cols);
  // No canvas means nothing to save: the run succeeds and no strip is written.
  if (!canvas) return {};
  if (auto saved = tooling::record::save_png(*options_.strip, canvas->width, canvas->height, canvas->pixels); !saved)
    return std::unexpected(*options_.strip + ": " + saved.error());
  return {};
}

// The chosen window's element tree with every window's place on the desktop.
std::expected<void, std::string> Run::save_tree(double t) {
  json::Value tree = tooling::trace::write_tree(run_windows_[chosen_]->runtime(), t);
  json::Value::Array windows;
  for (std::size_t w = 0; w < desktop_->size(); ++w) windows.push_back(desktop_->snapshot(w));
  // Added only when the tree is a JSON object; otherwise it is saved without the windows.
  if (json::Value::Object* o = tree.as_object()) (*o)["windows"] = json::Value(std::move(windows));
  return tooling::trace::save_tree(*options_.tree, tree);
}

// The order matters: events first, so the step reacts to them, then the picture, and last the
// trace and tree, which describe the state that was drawn.
std::expected<void, std::string> Run::frame(std::uint64_t i) {
  const auto frame_start = std::chrono::steady_clock::now();
  // Multiplied out rather than summed up, so rounding errors do not build up over a long run.
  const double t = static_cast<double>(i) * plan_.dt;
  if (auto failed = replay_due(t)) return std::unexpected(*failed);
  // Frame 0 shows the starting state, so no time passes before it.
  step_all(i == 0 ? 0.0 : plan_.dt, t);
  if (auto done = composite_frame(i, t); !done) return done;
  // Trace times are in milliseconds: at 60 frames a second, frame 1 is at about 16.667.
  if (trace_)
    if (auto traced = tooling::trace::write_frame(*trace_, run_windows_[chosen_]->runtime(), {}, t * 1000.0,
                                                  ms_since(frame_start));
        !traced)
      return traced;
  if (options_.tree && i == plan_.at_frame)
    if (auto saved = save_tree(t); !saved) return saved;
  // Taken before the first-pixels line, so the wait for the readback is not counted as frame time.
  frame_ms_.push_back(ms_since(frame_start));
  if (options_.first_pixels && i == 0) return print_first_pixels();
  return {};
}

std::expected<void, std::string> Run::frames() {
  // last_frame is included. The loop starts at 0 whatever the plan's start frame, so that the
  // windows reach that point by being stepped.
  for (std::uint64_t i = 0; i <= plan_.last_frame; ++i)
    if (auto done = frame(i); !done) return done;
  // Collects the frames still in the ring; without it the last ones would be missing from the
  // outputs.
  std::expected<void, std::string> finished = write_out(ring_->drain());
  // The writers are joined even after a failure, but the first error is the one kept. The trace
  // and strip are finished only if all went well so far.
  if (auto joined = writers_->join(); !joined && finished) finished = std::unexpected(joined.error());
  if (trace_ && finished) finished = trace_->close();
  if (options_.strip && finished) finished = write_strip();
  if (!finished) return finished;
  if (options_.video)
    std::fprintf(stderr, "kelp: wrote %s (%llu frames at %s fps)\n", options_.video->c_str(),
                 static_cast<unsigned long long>(video_frames_), tooling::record::shortest_decimal(plan_.fps).c_str());
  // The loop above ran at least frame 0, so the division is not by zero.
  double mean = 0;
  for (double ms : frame_ms_) mean += ms / static_cast<double>(frame_ms_.size());
  std::fprintf(stderr, "kelp: desktop of %zu windows, %zu frames in %s s wall, gpu init %s ms, frame cpu mean %s ms\n",
               run_windows_.size(), frame_ms_.size(), decimal(ms_since(started_) / 1000, 2).c_str(),
               decimal(gpu_init_ms_, 1).c_str(), decimal(mean, 3).c_str());
  context_->device->poll(true);
  return {};
}

}  // namespace

void run(std::vector<AppWindow> windows, std::size_t chosen, const tooling::ToolingArgs& options,
         bool reopen_handled) {
  // Kept outside the block so that the result outlives the Run. Exiting inside the block would
  // skip the destructors of the GPU objects and writers.
  std::expected<void, std::string> ran;
  {
    Run r(std::move(windows), chosen, options, reopen_handled);
    ran = r.start();
    if (ran) ran = r.frames();
  }
  if (!ran) exit_with_message(ran.error());
}

}  // namespace kelp::desktop
