#include "kelp/tooling/desktop/run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <variant>

#include "kelp/app/app.h"
#include "kelp/gpu/context.h"
#include "kelp/gpu/offscreen.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/tooling/capture.h"
#include "kelp/tooling/desktop/composite.h"
#include "kelp/tooling/desktop/run_window.h"
#include "kelp/tooling/desktop/window_manager.h"
#include "kelp/tooling/exit_with_message.h"
#include "kelp/tooling/frame_plan.h"
#include "kelp/tooling/keycaps/overlay.h"
#include "kelp/tooling/keycaps/script_input.h"
#include "kelp/tooling/record/frame_writers.h"
#include "kelp/tooling/record/readback.h"
#include "kelp/tooling/record/video_args.h"
#include "kelp/tooling/script/load.h"
#include "kelp/tooling/trace/json_text.h"
#include "kelp/tooling/trace/trace_file.h"
#include "kelp/tooling/trace/tree.h"

namespace kelp::desktop {
namespace {

namespace kind = tooling::script::kind;
using tooling::exit_with_message;
using tooling::script::ScriptEvent;

constexpr auto kFormat = gpu::vk::TextureFormat::Rgba8UnormSrgb;
constexpr std::uint32_t kLargestBackdrop = 16384;
constexpr int kFollowUpPasses = 8;
constexpr double kDueSlack = 1e-9;

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string decimal(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// The options this run does not record yet end it before anything is drawn.
void refuse_unbuilt(const tooling::ToolingArgs& options) {
  const struct {
    bool asked;
    const char* name;
  } outputs[] = {{options.strip.has_value(), "--strip"},
                 {options.trace.has_value(), "--trace"},
                 {!options.crop_rects.empty() || options.crop_key.has_value(), "--crop"}};
  for (const auto& o : outputs)
    if (o.asked) exit_with_message(std::string(o.name) + " in a --desktop run is not built yet");
}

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

bool is_keyboard_class(const ScriptEvent& e) {
  return std::holds_alternative<kind::Key>(e.kind) || std::holds_alternative<kind::CodedKey>(e.kind) ||
         std::holds_alternative<kind::KeyRelease>(e.kind) || std::holds_alternative<kind::RawKey>(e.kind) ||
         std::holds_alternative<kind::Paste>(e.kind) || std::holds_alternative<kind::PopupMenuAnswer>(e.kind) ||
         std::holds_alternative<kind::FileDialogAnswer>(e.kind);
}

struct Output {
  std::uint32_t width = 0, height = 0;  // pixels
  float points_w = 0, points_h = 0;
  el::Point origin;  // global desktop points
};

class Run {
 public:
  Run(std::vector<AppWindow> windows, std::size_t chosen, const tooling::ToolingArgs& options)
      : options_(options), chosen_(chosen), app_windows_(std::move(windows)) {}

  void start();
  void frames();

 private:
  std::optional<std::string> replay_due(double t);
  std::optional<std::string> replay(const ScriptEvent& event);
  void step_all(double dt, double t);
  std::expected<void, std::string> composite_frame(std::uint64_t i, double t);
  std::expected<void, std::string> write_out(std::vector<tooling::record::ReadFrame> frames);

  std::expected<void, std::string> save_tree(double t);
  void print_first_pixels();

  const tooling::ToolingArgs& options_;
  std::size_t chosen_;  // the window --window names: the one --tree describes
  std::vector<AppWindow> app_windows_;
  std::vector<ScriptEvent> events_;
  std::size_t next_event_ = 0;
  displays::DisplayLayout layout_;
  tooling::headless::FramePlan plan_;
  Output output_;
  float scale_ = 2;
  bool dark_ = true;
  std::optional<gpu::GpuContext> context_;
  std::uint32_t largest_side_ = 0;
  std::vector<RunWindow*> run_windows_;
  std::optional<DesktopWindows> desktop_;
  std::optional<composite::Compositor> compositor_;
  std::optional<gpu::OffscreenTarget> target_;
  std::optional<tooling::record::Readback> ring_;
  std::optional<tooling::record::FrameWriters> writers_;
  std::optional<tooling::keycaps::KeycapOverlay> overlay_;
  std::uint64_t video_frames_ = 0;
  double gpu_init_ms_ = 0;
  std::vector<double> frame_ms_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

void Run::start() {
  if (options_.list_scenes) exit_with_message("--list-scenes lists one window's scenes; drop --desktop");
  refuse_unbuilt(options_);
  scale_ = options_.scale_or_default();
  dark_ = options_.theme != "light";
  const std::optional<json::Value> script_json = tooling::script::read_file(options_);
  if (script_json) {
    auto loaded = tooling::script::load(*script_json);
    if (!loaded) exit_with_message(loaded.error());
    events_ = std::move(*loaded);
  }
  const pixels::RgbaImage backdrop = read_backdrop(*options_.desktop);
  // Without displays of its own the desktop is the backdrop's size.
  auto layout = displays::parse(script_json ? &*script_json : nullptr,
                                displays::SizePoints{backdrop.width / scale_, backdrop.height / scale_}, scale_);
  if (!layout) exit_with_message(layout.error());
  layout_ = std::move(*layout);
  auto planned = tooling::headless::frame_plan(options_, tooling::script::script_times(events_));
  if (!planned) exit_with_message(planned.error());
  plan_ = *planned;
  const displays::VirtualDisplay& primary = displays::primary(layout_);
  output_.points_w = options_.size ? options_.size->width : static_cast<float>(primary.width);
  output_.points_h = options_.size ? options_.size->height : static_cast<float>(primary.height);
  output_.origin = {static_cast<float>(primary.x), static_cast<float>(primary.y)};

  const auto gpu_start = std::chrono::steady_clock::now();
  auto context = gpu::init(gpu::shared(), nullptr, 0, 0, false);
  if (!context) exit_with_message(context.error());
  context_.emplace(std::move(*context));
  largest_side_ = context_->device->limits().max_texture_dimension_2d;
  const double w = std::round(output_.points_w * scale_), h = std::round(output_.points_h * scale_);
  if (!(w >= 1 && h >= 1 && w <= largest_side_ && h <= largest_side_))
    exit_with_message("--desktop: the output, " + tooling::record::shortest_decimal(output_.points_w) + "x" +
                      tooling::record::shortest_decimal(output_.points_h) + " points at --scale " +
                      tooling::record::shortest_decimal(scale_) + ", must be 1 to " + std::to_string(largest_side_) +
                      " pixels a side");
  output_.width = static_cast<std::uint32_t>(w);
  output_.height = static_cast<std::uint32_t>(h);

  const std::string sans = app_windows_.front().spec.sans_family, mono = app_windows_.front().spec.mono_family;
  std::vector<std::unique_ptr<DesktopWindow>> windows;
  for (AppWindow& a : app_windows_) {
    const float ww = a.spec.geometry.width, wh = a.spec.geometry.height;
    const std::optional<displays::Placement> asked = a.spec.geometry.placement;
    auto window = std::make_unique<RunWindow>(a.key, std::move(a.spec), dark_, scale_, *context_, kFormat);
    // Where the window asks to be, else centred on the primary display, on whole points.
    window->request_placement(asked.value_or(displays::Placement{
        .position = displays::FrameIn{.x = static_cast<float>(std::round((primary.width - ww) / 2)),
                                      .y = static_cast<float>(std::round((primary.height - wh) / 2)),
                                      .width = ww,
                                      .height = wh}}));
    run_windows_.push_back(window.get());
    windows.push_back(std::move(window));
  }
  desktop_.emplace(std::move(windows), output_.origin, scale_);
  compositor_.emplace(*context_, kFormat, output_.width, output_.height, backdrop);
  target_ = gpu::offscreen_target(*context_, output_.width, output_.height, kFormat);
  ring_.emplace(*context_, *target_, 3);
  writers_.emplace(output_.width, output_.height);
  if (options_.video)
    if (auto spawned = writers_->spawn_video(*options_.video, plan_.fps); !spawned) exit_with_message(spawned.error());
  if (options_.keys || options_.pointer)
    overlay_.emplace(options_,
                     tooling::keycaps::OverlaySetup{.width = output_.points_w,
                                                    .height = output_.points_h,
                                                    .scale = scale_,
                                                    .sans_family = sans,
                                                    .mono_family = mono},
                     *context_, kFormat);
  gpu_init_ms_ = ms_since(gpu_start);
  const auto first = std::ranges::find_if(events_, [](const ScriptEvent& e) { return !std::holds_alternative<kind::Mark>(e.kind); });
  if (first != events_.end() && first->time <= kDueSlack) {
    desktop_->settle(layout_, 0);
    for (RunWindow* w : run_windows_) w->step(0);
    desktop_->settle(layout_, 0);
  }
}

std::optional<std::string> Run::replay(const ScriptEvent& event) {
  if (std::holds_alternative<kind::Mark>(event.kind)) return std::nullopt;
  const std::optional<el::Point> p = desktop_->resolve_point(event);
  if (!p) {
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
    failed = "script shortcut: no global shortcut is registered for " + chord->chord.fmt();
  } else if (const auto* menu = std::get_if<kind::MenuActivate>(&event.kind)) {
    failed = "script menu: this app has no menu with the item " + menu->id;
  } else if (std::holds_alternative<kind::Reopen>(event.kind)) {
    failed = std::string("script reopen: a --desktop run does not reopen windows yet");
  } else if (is_keyboard_class(event) && desktop_->key() && desktop_->active()) {
    failed = desktop_->window(*desktop_->key()).deliver_event(event, {});
  }
  if (failed) return failed;
  // Captions and ripples show what the script did, whichever window took it.
  if (overlay_) tooling::keycaps::record_script_event(overlay_->state(), event, *p);
  return std::nullopt;
}

std::optional<std::string> Run::replay_due(double t) {
  for (; next_event_ < events_.size() && events_[next_event_].time <= t + kDueSlack; ++next_event_)
    if (auto failed = replay(events_[next_event_])) return failed;
  return std::nullopt;
}

void Run::step_all(double dt, double t) {
  desktop_->settle(layout_, t);
  for (RunWindow* w : run_windows_) w->step(dt);
  desktop_->settle(layout_, t);
  for (int pass = 0; pass < kFollowUpPasses; ++pass) {
    bool framed = false;
    for (RunWindow* w : run_windows_) {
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
  for (std::size_t s : desktop_->stack()) {
    RunWindow& w = *run_windows_[s];
    if (!w.visible()) continue;
    const Frame f = w.frame();
    const double pw = std::max(1.0, std::round(f.width * scale_)), ph = std::max(1.0, std::round(f.height * scale_));
    if (pw > largest_side_ || ph > largest_side_)
      return std::unexpected("--desktop: window " + std::string(w.key()) + " is " + decimal(pw, 0) + "x" +
                             decimal(ph, 0) + " pixels, over the GPU's " + std::to_string(largest_side_) + " a side");
    auto drawn = w.draw(s);
    if (!drawn) return std::unexpected(drawn.error());
    if (!*drawn) continue;
    composite::WindowDraw d = **drawn;
    d.origin_x = static_cast<float>(std::round((f.x - output_.origin.x) * scale_));
    d.origin_y = static_cast<float>(std::round((f.y - output_.origin.y) * scale_));
    d.key_window = desktop_->active() && desktop_->key() == s;
    draws.push_back(std::move(d));
  }
  const tooling::headless::FrameCapture capture = tooling::headless::capture_of(plan_, options_, i);
  std::vector<tooling::record::ReadFrame> ready = ring_->make_room();
  if (auto written = write_out(std::move(ready)); !written) return written;
  gpu::vk::CommandEncoder encoder(context_->device, "desktop");
  compositor_->frame(encoder, draws, scale_, target_->view);
  if (overlay_) {
    const bool key_dark = desktop_->key() && desktop_->active()
                              ? run_windows_[*desktop_->key()]->is_dark().value_or(dark_)
                              : dark_;
    overlay_->frame(key_dark ? el::overlay::CapTheme::Dark : el::overlay::CapTheme::Light, t);
    overlay_->encode(encoder, target_->view);
  }
  ring_->copy(encoder, *target_, capture);
  if (!context_->queue->submit(encoder.finish())) return std::unexpected("the GPU refused a frame");
  ring_->submitted();
  return write_out(ring_->poll());
}

std::expected<void, std::string> Run::write_out(std::vector<tooling::record::ReadFrame> frames) {
  for (tooling::record::ReadFrame& f : frames) {
    const tooling::headless::FrameCapture tag = f.tag;
    if (tag.dump && options_.out) {
      const std::filesystem::path file =
          std::filesystem::path(*options_.out) / tooling::headless::frame_file_name(tag.index - plan_.start_frame);
      if (auto sent = writers_->send_png(file, output_.width, output_.height, f.rgba); !sent) return sent;
    }
    if (tag.snap && options_.snap)
      if (auto sent = writers_->send_png(*options_.snap, output_.width, output_.height, f.rgba); !sent) return sent;
    if (tag.video) {
      ++video_frames_;
      if (auto sent = writers_->send_video(output_.width, output_.height, std::move(f.rgba)); !sent) return sent;
    }
  }
  return {};
}

// The first frame's pixels are readable: how long everything before took.
void Run::print_first_pixels() {
  std::vector<tooling::record::ReadFrame> drained = ring_->drain();
  const std::size_t bytes = drained.empty() ? 0 : drained.back().rgba.size();
  const auto ms = [](double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); };
  // The keys in the order the line gives them.
  std::string line = "kelp-first-pixels {\"frame_cpu_ms\":";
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
  if (auto written = write_out(std::move(drained)); !written) exit_with_message(written.error());
}

// The chosen window's element tree with every window's place on the desktop.
std::expected<void, std::string> Run::save_tree(double t) {
  json::Value tree = tooling::trace::write_tree(run_windows_[chosen_]->runtime(), t);
  json::Value::Array windows;
  for (std::size_t w = 0; w < desktop_->size(); ++w) windows.push_back(desktop_->snapshot(w));
  if (json::Value::Object* o = tree.as_object()) (*o)["windows"] = json::Value(std::move(windows));
  std::string text;
  tooling::trace::write_pretty(text, tree);
  text += '\n';
  std::expected<tooling::trace::TraceFile, std::string> file = tooling::trace::TraceFile::create(*options_.tree);
  if (!file) return std::unexpected(file.error());
  if (auto written = file->write(text); !written) return written;
  return file->flush();
}

void Run::frames() {
  for (std::uint64_t i = 0; i <= plan_.last_frame; ++i) {
    const auto frame_start = std::chrono::steady_clock::now();
    const double t = static_cast<double>(i) * plan_.dt;
    if (auto failed = replay_due(t)) exit_with_message(*failed);
    step_all(i == 0 ? 0.0 : plan_.dt, t);
    if (auto done = composite_frame(i, t); !done) exit_with_message(done.error());
    if (options_.tree && i == plan_.at_frame)
      if (auto saved = save_tree(t); !saved) exit_with_message(saved.error());
    frame_ms_.push_back(ms_since(frame_start));
    if (options_.first_pixels && i == 0) print_first_pixels();
  }
  std::expected<void, std::string> finished = write_out(ring_->drain());
  if (auto joined = writers_->join(); !joined && finished) finished = std::unexpected(joined.error());
  if (!finished) exit_with_message(finished.error());
  if (options_.video)
    std::fprintf(stderr, "kelp: wrote %s (%llu frames at %s fps)\n", options_.video->c_str(),
                 static_cast<unsigned long long>(video_frames_), tooling::record::shortest_decimal(plan_.fps).c_str());
  double mean = 0;
  for (double ms : frame_ms_) mean += ms / static_cast<double>(frame_ms_.size());
  std::fprintf(stderr, "kelp: desktop of %zu windows, %zu frames in %s s wall, gpu init %s ms, frame cpu mean %s ms\n",
               run_windows_.size(), frame_ms_.size(), decimal(ms_since(started_) / 1000, 2).c_str(),
               decimal(gpu_init_ms_, 1).c_str(), decimal(mean, 3).c_str());
  context_->device->poll(true);
}

}  // namespace

void run(std::vector<AppWindow> windows, std::size_t chosen, const tooling::ToolingArgs& options) {
  Run r(std::move(windows), chosen, options);
  r.start();
  r.frames();
}

}  // namespace kelp::desktop
