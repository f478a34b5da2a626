/*
 * Runs a real window inside a test and lets the test wait on conditions. WindowRun builds the
 * loop, the application handle, the registry and the runner in that order, each resting on the
 * earlier ones, and takes them down in reverse. The window's runtime comes from recording_runtime,
 * whose input service notes event kinds in a vector shared with the test. Control stays with the
 * test: the loop advances only while pump_until or finish_loop pumps it.
 */
#include "kelp/windows/testing/window_run.h"

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/warm.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::windows::testing {

namespace {

// Forwards everything to the window services' input service, noting each event's kind.
class RecordingInput final : public runtime::InputService {
 public:
  RecordingInput(std::unique_ptr<runtime::InputService> inner, std::shared_ptr<std::vector<runtime::EventKind>> seen)
      : inner_(std::move(inner)), seen_(std::move(seen)) {}
  bool interaction_step(window_state::WindowState& rt, runtime::InputEvent& event, runtime::Tx& tx) override {
    // Noted before forwarding, so the kind is recorded whatever the inner service returns or does
    // to the event. Only this method records; the others pass straight through.
    seen_->push_back(event.kind);
    return inner_->interaction_step(rt, event, tx);
  }
  void resolve_point_queries(window_state::WindowState& rt, runtime::Tx& tx) override { inner_->resolve_point_queries(rt, tx); }
  void deliver_delayed_hover(window_state::WindowState& rt, const runtime::DelayedHover& h) override {
    inner_->deliver_delayed_hover(rt, h);
  }
  std::optional<runtime::InputEvent> held_press_event(window_state::WindowState& rt, std::string_view key) override {
    return inner_->held_press_event(rt, key);
  }
  std::optional<runtime::InputEvent> due_drag_repeat(window_state::WindowState& rt) override {
    return inner_->due_drag_repeat(rt);
  }
  bool menu_over_press(window_state::WindowState& rt) override { return inner_->menu_over_press(rt); }
  void pointer_release(window_state::WindowState& rt) override { inner_->pointer_release(rt); }
  void hover_update(window_state::WindowState& rt, runtime::HoverUpdate mode) override {
    inner_->hover_update(rt, mode);
  }
  bool hover_ids_current(const window_state::WindowState& rt) override { return inner_->hover_ids_current(rt); }
  void effects_apply(window_state::WindowState& rt, runtime::Tx& tx) override { inner_->effects_apply(rt, tx); }
  std::expected<void, base::Error> open_url(window_state::WindowState& rt, const std::string& url) override {
    return inner_->open_url(rt, url);
  }

 private:
  std::unique_ptr<runtime::InputService> inner_;
  std::shared_ptr<std::vector<runtime::EventKind>> seen_;
};

}  // namespace

// Tests aim at fixed coordinates, so changing a size here moves their targets. The bar starts at x
// 12, the padding, and y 12 + 26 = 38, below the title; at 120 by 20 it ends at (132, 58).
el::El small_view(el::StateRef) {
  el::El button = el::El::text("Talvo")
                      .key("title")
                      .color({0.05f, 0.1f, 0.3f, 1})
                      .padding_x(16)
                      .padding_y(4)
                      .height(26)
                      .background({0.80f, 0.88f, 1.0f, 1})
                      .border(1, {0.05f, 0.15f, 0.55f, 1})
                      .radius(6);
  return el::El::column()
      .key("app")
      .padding(12)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(std::move(button))
      .child(el::El::column().key("bar").size(120, 20).background({0.2f, 0.6f, 0.3f, 1}).on_press([](TestState&, el::Tx&) {}));
}

std::unique_ptr<runtime::Runtime> recording_runtime(Points size, float scale,
                                                    std::shared_ptr<std::vector<runtime::EventKind>> seen,
                                                    runtime::RootView view) {
  runtime::Services services = runtime::paint::window_services();
  // The wrapper takes over the service it replaces, so input is still handled as in a window
  // without recording.
  services.input = std::make_unique<RecordingInput>(std::move(services.input), std::move(seen));
  auto rt = std::make_unique<runtime::Runtime>(
      runtime::WindowDescription{}, std::move(view), runtime::app_state(TestState{}), false,
      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), size.width,
      size.height, scale, std::move(services));
  rt->start_instant = std::chrono::steady_clock::now();
  return rt;
}

// On failure it returns with failure_ set and the loop, registry and runner still null. Check
// failure() before calling until(), host() or state(), which dereference them.
WindowRun::WindowRun(WindowSpec spec, runtime::RootView view, Desktop desktop, RuntimeSetup setup) {
  if (desktop == Desktop::own_x_server) failure_ = xvfb_.start();
  if (!failure_.empty()) return;
  gpu::testing::context();  // validation messages fail the test from here on
  auto loop = platform::create_event_loop();
  if (!loop) {
    failure_ = loop.error().message();
    return;
  }
  loop_ = std::move(*loop);
  app_ = std::make_unique<LoopAppHandle>(*loop_);
  services_ = std::make_unique<PlainRegistryServices>();
  // Captures copies of the shared vector and the view and passes them on by copy, so the factory
  // can make more than one runtime, all recording into the same vector.
  spec.make_runtime = [seen = seen_, view = std::move(view), setup = std::move(setup)](Points size, float scale, bool) {
    std::unique_ptr<runtime::Runtime> rt = recording_runtime(size, scale, seen, view);
    if (setup) setup(*rt);
    return rt;
  };
  registry_ = std::make_unique<Windows>(
      [spec = std::move(spec)](StartContext& context) mutable {
        // Moves the spec out, so only the first call of this start function declares the full
        // window.
        context.windows.push_back(std::make_unique<WindowDeclaration>(std::move(spec)));
      },
      std::make_unique<PlainAppData>(), *app_, *services_);
  runner_ = std::make_unique<Runner>(*registry_, *loop_, app_->take_receiver());
}

bool pump_until(platform::EventLoop& loop, Runner& runner, bool& exited, const std::function<bool()>& done) {
  // Every wait ends on an event; the limit only ends a run that hangs.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // The condition is asked before the exit flag, so a condition met during the very turn that
  // ended the loop still counts as success. If it already holds, nothing is pumped.
  while (!done()) {
    if (exited || std::chrono::steady_clock::now() > give_up) return false;
    if (loop.pump(runner, std::chrono::milliseconds(100)) == platform::PumpStatus::Exited) exited = true;
  }
  return true;
}

// Does nothing for a run that never got as far as a runner, or whose loop has already ended.
// Otherwise it pumps without waiting until the loop reports something other than Continue, with no
// time limit.
void finish_loop(platform::EventLoop* loop, Runner* runner, bool exited) {
  if (loop == nullptr || runner == nullptr || exited) return;
  loop->exit();
  while (loop->pump(*runner, std::chrono::milliseconds(0)) == platform::PumpStatus::Continue) {
  }
}

WindowRun::~WindowRun() {
  // The loop needs its last turns while the runner and registry still exist. After that, users go
  // before what they use: the runner refers to the registry and the loop, and the registry to the
  // application handle. The X server, being the first member, is destroyed last.
  finish_loop(loop_.get(), runner_.get(), exited_);
  runner_.reset();
  registry_.reset();
  app_.reset();
  loop_.reset();
  // As the windowed run ends: the GPU objects a closed overlay parked go too.
  render::warm::discard();
}

bool WindowRun::until(const std::function<bool()>& done) { return pump_until(*loop_, *runner_, exited_, done); }

// Null when the registry has no host at index 0 or that host is not a WindowHost, so tests wait
// for it inside until().
WindowHost* WindowRun::host() const { return dynamic_cast<WindowHost*>(registry_->host(0)); }

// Needs a host to exist; wait for host() to be non-null first.
window_state::WindowState& WindowRun::state() const { return host()->runtime(); }

}  // namespace kelp::windows::testing
