#include "kelp/tooling/headless.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "kelp/app/app.h"
#include "json/value.h"
#include "kelp/gpu/alpha_convert.h"
#include "kelp/gpu/context.h"
#include "kelp/render/renderer.h"
#include "kelp/commit/flat_node.h"
#include "kelp/runtime/motion/clear_color.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/reads/tooling_elements.h"
#include "kelp/runtime/runtime.h"
#include "kelp/shortcuts/service/shortcut_service.h"
#include "kelp/text/text_cx.h"
#include "kelp/popup/queue.h"
#include "kelp/tooling/capture.h"
#include "kelp/tooling/chrome_marks.h"
#include "kelp/tooling/crop.h"
#include "kelp/tooling/desktop/placed_line.h"
#include "kelp/tooling/exit_with_message.h"
#include "kelp/tooling/frame_plan.h"
#include "kelp/tooling/playground_env.h"
#include "kelp/app/menu_bar.h"
#include "kelp/native_menu/native_menu.h"
#include "kelp/tooling/interaction/exporter.h"
#include "kelp/tooling/keycaps/overlay.h"
#include "kelp/tooling/motion_gate_run.h"
#include "kelp/tooling/strip.h"
#include "kelp/tooling/record/frame_writers.h"
#include "kelp/tooling/record/readback.h"
#include "kelp/tooling/record/save_png.h"
#include "kelp/tooling/record/video_args.h"
#include "kelp/tooling/pending_updates.h"
#include "kelp/tooling/replay.h"
#include "kelp/tooling/window_place.h"
#include "kelp/tooling/window_resize_run.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/windows/host_timing.h"
#include "kelp/windows/telemetry_env.h"
#include "kelp/windows/window/runtime_glue.h"
#include "kelp/tooling/run_stats.h"
#include "kelp/tooling/script/load.h"
#include "kelp/tooling/trace/run_outputs.h"
#include "kelp/tooling/window_paint_road.h"

namespace kelp::tooling::headless {
namespace {

constexpr auto kFormat = gpu::vk::TextureFormat::Rgba8UnormSrgb;

// A supervising process may ask the run to wait before it starts (to attach
// a profiler): a whole decimal number of seconds, anything else is ignored.
void wait_if_asked() {
  const char* value = std::getenv("KELP_HEADLESS_WAIT");
  if (value == nullptr || *value == '\0') return;
  char* end = nullptr;
  const double seconds = std::strtod(value, &end);
  if (*end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 3600) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void list_scenes(const app::AppSpec& spec) {
  for (const app::Scene& s : spec.scenes) std::printf("%s\n", s.name.c_str());
  std::fflush(stdout);
}

struct FrameSize {
  float width = 0, height = 0;  // points
  float scale = 2;
};

FrameSize frame_size(const app::AppSpec& spec, const ToolingArgs& options) {
  const float w = options.size ? options.size->width : spec.geometry.width;
  const float h = options.size ? options.size->height : spec.geometry.height;
  return {.width = w, .height = h, .scale = options.scale_or_default()};
}

// The window's GPU side: the renderer the runtime's paint prepares its frames
// for, and the target they are drawn into; for a window whose frames are
// wanted with straight alpha, the pass that divides every colour by its alpha.
class OffscreenWindow {
 public:
  OffscreenWindow(runtime::Runtime& rt, const gpu::GpuContext& context, bool straight_alpha,
                  const std::optional<app::CustomRender>& custom)
      : rt_(rt),
        context_(context),
        renderer_(context, kFormat),
        resources_{.atlas = &rt.text_cx->atlas},
        straight_alpha_(straight_alpha),
        custom_(custom) {
    road().attach(renderer_, resources_);
  }
  ~OffscreenWindow() { road().detach(); }
  // The instances of the last display list the window's paint built.
  std::uint64_t instances() { return road().tables().list.instances.size(); }
  std::span<const draw::Instance> display_list() { return road().tables().list.instances; }
  // The size of the frames the runtime prepares, device pixels.
  std::uint32_t frame_width() { return road().prepared_size().width; }
  std::uint32_t frame_height() { return road().prepared_size().height; }
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  struct Drawn {
    // The frames the ring had to hand out first to make room.
    std::vector<record::ReadFrame> frames;
    // The application's own drawing still animates.
    bool custom_animating = false;
  };

  // Draws the frame the runtime just prepared (or the application draws frame
  // `t` itself), with the keycap overlay's frame over it when there is one.
  // With a tag, the frame is also copied into the readback ring, which the
  // frame's pixels come out of.
  std::expected<Drawn, std::string> draw(std::optional<FrameCapture> tag, keycaps::KeycapOverlay* overlay, double t) {
    const runtime::paint::TargetSize size = road().prepared_size();
    if (size.width == 0 || size.height == 0) return Drawn{};
    Drawn out;
    if (!target_ || target_->width != size.width || target_->height != size.height) {
      if (ring_) out.frames = ring_->drain();
      target_ = renderer_.offscreen_target(size.width, size.height, kFormat);
      ring_.reset();
      if (straight_alpha_ && !straight_) straight_.emplace(context_.device, kFormat, size.width, size.height);
      if (straight_) straight_->resize(size.width, size.height);
    }
    if (tag && !ring_) ring_.emplace(context_, *target_);
    if (tag) {
      std::vector<record::ReadFrame> room = ring_->make_room();
      std::move(room.begin(), room.end(), std::back_inserter(out.frames));
    }
    gpu::vk::CommandEncoder encoder(context_.device, "frame");
    // With straight alpha the frame is drawn premultiplied into the pass's
    // composition, which the pass then writes into the target.
    const std::shared_ptr<gpu::vk::TextureView>& into = straight_ ? straight_->composition() : target_->view;
    if (custom_) {
      out.custom_animating = custom_->draw(context_, encoder, into, size.width, size.height, t);
    } else {
      renderer_.render(encoder, into, clear_of(rt_));
    }
    if (overlay) overlay->encode(encoder, into);
    if (straight_) straight_->run(encoder, target_->view);
    if (tag) ring_->copy(encoder, *target_, *tag);
    if (!renderer_.submit(*context_.queue, std::move(encoder))) return std::unexpected("the GPU refused a frame");
    if (tag) ring_->submitted();
    // The application's drawing is done with before the next frame's.
    if (custom_) context_.device->poll(true);
    return out;
  }
  // The frames whose copies are readable now, or, waiting, every one.
  std::vector<record::ReadFrame> poll() { return ring_ ? ring_->poll() : std::vector<record::ReadFrame>{}; }
  std::vector<record::ReadFrame> drain() { return ring_ ? ring_->drain() : std::vector<record::ReadFrame>{}; }
  static pixels::RgbaImage image_of(record::ReadFrame frame) {
    return {.width = frame.width, .height = frame.height, .pixels = std::move(frame.rgba)};
  }

 private:
  runtime::paint::PaintRoad& road() { return road_of(rt_); }

  runtime::Runtime& rt_;
  const gpu::GpuContext& context_;
  render::Renderer renderer_;
  render::FrameResources resources_;
  bool straight_alpha_ = false;
  const std::optional<app::CustomRender>& custom_;
  std::optional<gpu::OffscreenTarget> target_;
  std::optional<gpu::AlphaConvert> straight_;
  std::optional<record::Readback> ring_;
};

// The strip's tiles as the run collects them: each dumped frame reduced to
// its tile at once, so that only tiles stay in memory.
struct StripTiles {
  std::vector<strip::PixelRect> rects;
  std::uint32_t gap = 0;
  std::vector<pixels::RgbaImage> tiles;
};

// Where the run's read-back frames go: the writers, the strip's tiles, the
// snapshot's cut and the title-bar marks of --chrome.
struct FrameSink {
  record::FrameWriters& writers;
  StripTiles& strip;
  const ToolingArgs& options;
  const FramePlan& plan;
  float scale = 2;
  std::optional<el::Point> chrome_buttons;  // with --chrome, where the buttons sit
  std::optional<strip::PixelRect> snap_crop;
};

// Hands a read-back frame to the outputs that want it.
std::expected<void, std::string> write_frame_file(FrameSink& sink, const FrameCapture& capture, pixels::RgbaImage frame) {
  const ToolingArgs& options = sink.options;
  if (sink.chrome_buttons)
    draw_chrome_marks(frame.pixels, frame.width, frame.height, button_rects(*sink.chrome_buttons), sink.scale);
  if (capture.dump && options.strip) {
    auto tile = strip::stack_crops(frame, sink.strip.rects, sink.strip.gap);
    if (!tile) return std::unexpected(tile.error());
    sink.strip.tiles.push_back(std::move(*tile));
  }
  if (capture.dump && options.out) {
    const std::filesystem::path file =
        std::filesystem::path(*options.out) / frame_file_name(capture.index - sink.plan.start_frame);
    auto sent = sink.writers.send_png(file, frame.width, frame.height,
                                      capture.video || capture.snap ? frame.pixels : std::move(frame.pixels));
    if (!sent) return sent;
  }
  if (capture.snap && sink.snap_crop) {
    // A cut snapshot is small: it is written at once rather than queued.
    const std::vector<std::uint8_t> cut = crop::crop_pixels(frame.pixels, frame.width, *sink.snap_crop);
    if (auto saved = record::save_png(*options.snap, sink.snap_crop->width, sink.snap_crop->height, cut); !saved)
      return std::unexpected(*options.snap + ": " + saved.error());
  } else if (capture.snap) {
    auto sent = sink.writers.send_png(*options.snap, frame.width, frame.height,
                                      capture.video ? frame.pixels : std::move(frame.pixels));
    if (!sent) return sent;
  }
  if (capture.video) return sink.writers.send_video(frame.width, frame.height, std::move(frame.pixels));
  return {};
}

void write_strip(const std::string& path, const StripTiles& strip, std::uint64_t cols) {
  const std::optional<pixels::RgbaImage> canvas = strip::compose(strip.tiles, strip.gap, cols);
  if (!canvas) return;
  if (auto saved = record::save_png(path, canvas->width, canvas->height, canvas->pixels); !saved)
    exit_with_message(path + ": " + saved.error());
}

// When the run began (after any asked wait) and when its state and runtime
// were made: what the first-pixels report measures from.
struct RunClock {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> state, runtime;
};

std::optional<double> span_ms(std::chrono::steady_clock::time_point from,
                              std::optional<std::chrono::steady_clock::time_point> to) {
  if (!to) return std::nullopt;
  return std::chrono::duration<double, std::milli>(*to - from).count();
}

json::Value ms_value(std::optional<double> ms) {
  return ms && std::isfinite(*ms) ? json::Value(*ms) : json::Value(nullptr);
}

// The first frame's pixels are readable: how long everything before took.
void print_first_pixels(const RunClock& clock, double gpu_init_ms, double frame_cpu_ms, double readback_ms,
                        std::size_t pixel_bytes) {
  const auto now = std::chrono::steady_clock::now();
  json::Value::Object report{
      {"frame_cpu_ms", ms_value(frame_cpu_ms)},
      {"gpu_init_ms", ms_value(gpu_init_ms)},
      {"headless_ms", ms_value(span_ms(clock.start, now))},
      {"pixel_bytes", json::Value(static_cast<std::uint64_t>(pixel_bytes))},
      {"readback_ms", ms_value(readback_ms)},
      {"runtime_ms", ms_value(clock.state ? span_ms(*clock.state, clock.runtime) : std::nullopt)},
      {"state_ms", ms_value(span_ms(clock.start, clock.state))},
  };
  std::string line = "kelp-first-pixels ";
  json::Value(std::move(report)).to_json(line);
  line += '\n';
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

// Automatic caps match the application's own background, its frame root's
// fill; without an opaque one, the run's system appearance.
el::overlay::CapTheme cap_theme(const runtime::Runtime& rt, bool system_dark) {
  return rt.frame_root_is_dark().value_or(system_dark) ? el::overlay::CapTheme::Dark : el::overlay::CapTheme::Light;
}

struct FrameCount {
  std::uint64_t video = 0;
  RunStats stats;
  // When the frame loop began: the wall-clock line measures from it.
  std::chrono::steady_clock::time_point loop_start;
};

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Steps and draws every planned frame; the GPU's objects are gone again when
// it returns, so that an error can end the process after them.
std::expected<FrameCount, std::string> run_frames(const app::AppSpec& spec, const ToolingArgs& options,
                                                  std::vector<script::ScriptEvent> events,
                                                  const desktop::displays::DisplayLayout& displays,
                                                  const FramePlan& plan, const FrameSize& size,
                                                  record::FrameWriters& writers, StripTiles& strip,
                                                  RunClock& clock, MotionGateRun* gate, bool straight_alpha) {
  const bool dark = options.theme != "light";
  std::unique_ptr<runtime::AppState> state = app::App::build_state(spec, options.scene);
  clock.state = std::chrono::steady_clock::now();
  std::unique_ptr<runtime::Runtime> rt =
      app::App::create_runtime(spec, std::move(state), dark, size.width, size.height, size.scale);
  // The application's own hooks, as its window's runtime gets them.
  if (spec.on_runtime) spec.on_runtime(*rt);
  // The run's scroll bars show as it was asked; unasked, while scrolling.
  rt->scroll_bar_mode = options.scroll_bar_mode();
  playground_env(*rt, spec, options.playground, options.variant, false);
  clock.runtime = std::chrono::steady_clock::now();
  if (gate) gate->watch(*rt);
  // With telemetry on (a tooling run asks strictly: KELP_PERF=1), the
  // window's interactions are timed by a host clock as a real window's are,
  // and each frame's submission ends the one it answered.
  windows::HostTiming* timing = nullptr;
  if (interaction::exporter::enabled()) {
    windows::install_host_timing(*rt, {});
    timing = dynamic_cast<windows::HostTiming*>(rt->services.timing.get());
  }
  const auto gpu_start = std::chrono::steady_clock::now();
  auto context = gpu::init(gpu::shared(), nullptr, 0, 0, false);
  if (!context) return std::unexpected(context.error());
  OffscreenWindow window(*rt, *context, straight_alpha, spec.custom_render);
  std::optional<keycaps::KeycapOverlay> overlay;
  if (options.keys || options.pointer)
    overlay.emplace(options,
                    keycaps::OverlaySetup{.width = size.width,
                                          .height = size.height,
                                          .scale = size.scale,
                                          .sans_family = spec.sans_family,
                                          .mono_family = spec.mono_family},
                    *context, kFormat);
  ScriptReplay replay(std::move(events), *rt, overlay ? &overlay->state() : nullptr);
  // The bar is served in-process for the whole run: scripted menu steps pick
  // its items and their actions arrive as the application's messages.
  const std::shared_ptr<native_menu::MenuShared> menu = app::menu_bar(spec);
  native_menu::NativeMenu served_menu = native_menu::NativeMenu::install(menu, true);
  replay.serve_menu(menu);
  // The application's global shortcuts, registered as a windowed run
  // registers them but with no desktop behind them: scripted chords press
  // them, and their handlers run with the application's messages.
  const std::weak_ptr<windows::AppShared> app = spec.handle.weak();
  shortcuts::ShortcutAttachment global_shortcuts = shortcuts::attach_shortcuts(
      shortcuts::shortcuts_of(app.lock()), app, {.waker = [] {}, .no_platform = true});
  replay.serve_shortcuts(global_shortcuts.link());
  replay.serve_reopen(spec.reopen);
  FrameSink sink{.writers = writers,
                 .strip = strip,
                 .options = options,
                 .plan = plan,
                 .scale = size.scale,
                 .chrome_buttons = options.chrome ? title_buttons_of(spec.geometry) : std::nullopt};
  FrameCount count{.stats = {.fps = plan.fps, .gpu_init_ms = ms_since(gpu_start)}};
  const auto write_all = [&](std::vector<record::ReadFrame> frames) -> std::expected<void, std::string> {
    for (record::ReadFrame& f : frames) {
      const FrameCapture tag = f.tag;
      count.video += tag.video ? 1 : 0;
      if (!tag.any()) continue;
      if (auto written = write_frame_file(sink, tag, window.image_of(std::move(f))); !written) return written;
    }
    return {};
  };
  trace::RunOutputs outputs(
      options, {.width = size.width, .height = size.height, .scale = size.scale, .fps = plan.fps}, *rt);
  place_at_start(*rt, displays);
  // The size changes the window is asked for, played at the run's clock.
  RunResize resize(displays);
  // What the application posted: its messages, then the window requests; a
  // placement is answered on the displays with a line and kept for the tree.
  const auto take_updates = [&](double t) {
    run_pending_updates(*rt, spec.handle, &served_menu);
    const windows::AppRequests asked = spec.handle.shared().take_window_requests();
    if (!asked.placement) return;
    json::Value::Object answer = place_as_asked(*rt, displays, *asked.placement, t);
    const std::string line = desktop::window::placed_line(answer);
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    outputs.set_placed(json::Value(std::move(answer)));
  };
  count.loop_start = std::chrono::steady_clock::now();
  // Input due at the very start meets a window that has been laid out once.
  if (replay.starts_at_zero()) {
    take_updates(0.0);
    rt->frame(0.0, 0.0);
    popup::pump(*rt);
    if (resize.take(*rt, 0.0)) rt->frame(0.0, 0.0);
  }
  for (std::uint64_t i = 0; i <= plan.last_frame; ++i) {
    const auto frame_start = std::chrono::steady_clock::now();
    // The activity word then tells only what this frame did.
    rt->frame_reasons = 0;
    // Each scripted step is measured on its own: what the step before it
    // started is closed and exported first, and the clock starts again.
    if (replay.input_due(static_cast<double>(i) * plan.dt)) rt->interaction_checkpoint();
    auto delivered = replay.deliver_due(*rt, static_cast<double>(i) * plan.dt);
    if (!delivered) return std::unexpected(delivered.error());
    if (gate) gate->add_script_kicks(*delivered);
    const double t = static_cast<double>(i) * plan.dt;
    take_updates(t);
    resize.step(*rt, t);
    const double dt = i == 0 ? 0.0 : plan.dt;
    // The interval is all the paint's: the frame's commits start their motion
    // first, and the paint pass moves the animation time on by the interval
    // before it draws, as a window host's frame does with its paint share.
    bool animating = rt->frame(0.0, dt);
    popup::pump(*rt);
    take_updates(t);
    // A size change made at once is drawn in this frame, laid out anew.
    if (resize.take(*rt, t)) rt->frame(0.0, 0.0);
    const FrameCapture capture = capture_of(plan, options, i);
    if (capture.snap) {
      auto region = crop::resolve(*rt, options, window.frame_width(), window.frame_height(), size.scale);
      if (!region) return std::unexpected(region.error());
      sink.snap_crop = *region;
    }
    if (overlay) overlay->frame(cap_theme(*rt, dark), static_cast<double>(i) * plan.dt);
    const bool first_pixels = options.first_pixels && i == 0;
    auto drawn = window.draw(capture.any() || first_pixels ? std::optional(capture) : std::nullopt,
                             overlay ? &*overlay : nullptr, t);
    if (!drawn) return std::unexpected(drawn.error());
    if (drawn->custom_animating) animating = true;
    // The frame has gone to the GPU: the interaction it answered ends here.
    if (timing) timing->frame_presented(*rt, runtime::timing::monotonic_now());
    if (auto written = write_all(std::move(drawn->frames)); !written) return std::unexpected(written.error());
    const double ms = ms_since(frame_start);
    count.stats.frame_ms.push_back(ms);
    if (i > 0) (animating ? count.stats.animating_ms : count.stats.resting_ms).push_back(ms);
    // The elements under the title bar's buttons, before the tree of the same frame.
    if (sink.chrome_buttons && i == plan.at_frame)
      std::fputs(chrome_report(runtime::snapshot_list(*rt), *sink.chrome_buttons).c_str(), stderr);
    if (auto traced = outputs.frame(*rt, i, static_cast<double>(i) * plan.dt, ms, plan.at_frame); !traced)
      return std::unexpected(traced.error());
    if (gate) gate->sample(*rt, animating, window.display_list());
    if (first_pixels) {
      const auto waited = std::chrono::steady_clock::now();
      std::vector<record::ReadFrame> drained = window.drain();
      const std::size_t bytes = drained.empty() ? 0 : drained.back().rgba.size();
      print_first_pixels(clock, count.stats.gpu_init_ms, ms, ms_since(waited), bytes);
      if (auto written = write_all(std::move(drained)); !written) return std::unexpected(written.error());
    } else if (capture.any()) {
      if (auto written = write_all(window.poll()); !written) return std::unexpected(written.error());
    }
  }
  if (auto written = write_all(window.drain()); !written) return std::unexpected(written.error());
  if (auto closed = outputs.close(); !closed) return std::unexpected(closed.error());
  context->device->poll(true);
  count.stats.instances = window.instances();
  count.stats.layout_nodes = rt->layout_store.live();
  count.stats.glyphs = rt->text_cx->atlas.glyph_slots.size();
  return count;
}

}  // namespace

std::expected<desktop::displays::DisplayLayout, std::string> desktop_displays(const ToolingArgs& options,
                                                                             const json::Value* script) {
  // Only a --desktop run has an output size of its own: the displays are the
  // script's, else the default one.
  return desktop::displays::parse(script, std::nullopt, options.scale_or_default());
}

void run(const app::AppSpec& spec, const ToolingArgs& options, bool straight_alpha) {
  wait_if_asked();
  RunClock clock;
  if (options.list_scenes) return list_scenes(spec);
  // A tooling run reports its interactions only when KELP_PERF=1 asks.
  interaction::exporter::configure(true);
  std::vector<script::ScriptEvent> events;
  const std::optional<json::Value> script_json = script::read_file(options);
  if (script_json) {
    auto loaded = script::load(*script_json);
    if (!loaded) exit_with_message(loaded.error());
    events = std::move(*loaded);
  }
  const auto planned = frame_plan(options, script::script_times(events));
  if (!planned) exit_with_message(planned.error());
  const FramePlan plan = *planned;
  const auto displays = desktop_displays(options, script_json ? &*script_json : nullptr);
  if (!displays) exit_with_message(displays.error());
  const FrameSize size = frame_size(spec, options);
  const runtime::paint::TargetSize pixels = runtime::paint::target_size({size.width, size.height}, size.scale);
  std::expected<FrameCount, std::string> ran;
  std::optional<MotionGateRun> gate = MotionGateRun::from_environment(size.width, size.height, plan.fps);
  StripTiles strip{.rects = strip::pixel_rects(options.crop_rects, size.scale), .gap = strip::gap_for(size.scale)};
  if (options.strip)
    if (auto fits = strip::check_size(strip::dumped_frames(plan.frames, options.every), pixels.width, pixels.height,
                                      strip.rects, strip.gap, options.cols);
        !fits)
      exit_with_message(fits.error());
  {
    record::FrameWriters writers(pixels.width, pixels.height);
    if (auto video = options.video ? record::spawn_video_writer(writers, *options.video, plan.fps) : std::expected<void, std::string>{};
        !video) {
      ran = std::unexpected(video.error());
    } else {
      ran = run_frames(spec, options, std::move(events), *displays, plan, size, writers, strip, clock,
                       gate ? &*gate : nullptr, straight_alpha);
    }
    // The writers finish what they were given, and ffmpeg its file, either way.
    if (auto joined = writers.join(); !joined && ran) ran = std::unexpected(joined.error());
  }
  if (interaction::exporter::enabled()) interaction::exporter::flush();
  if (!ran) exit_with_message(ran.error());
  if (options.video)
    std::fprintf(stderr, "kelp: wrote %s (%llu frames at %s fps)\n", options.video->c_str(),
                 static_cast<unsigned long long>(ran->video), record::shortest_decimal(plan.fps).c_str());
  if (options.strip) write_strip(*options.strip, strip, options.cols);
  if (gate)
    if (auto checked = gate->finish(); !checked) exit_with_message(checked.error());
  std::string report = plan.frames > 0 ? wall_line(plan.last_frame + 1, ms_since(ran->loop_start) / 1000.0) : "";
  report += statistics_lines(ran->stats);
  if (spec.custom_render && spec.custom_render->statistics) report += spec.custom_render->statistics() + "\n";
  std::fputs(report.c_str(), stderr);
}


}  // namespace kelp::tooling::headless
