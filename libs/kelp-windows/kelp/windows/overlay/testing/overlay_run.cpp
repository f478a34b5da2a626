/*
 * Brings up a real overlay on a desktop of its own and drives it for a test. The constructor
 * builds the desktop, GPU context, event loop, registry and runner in that order, then pumps the
 * loop until the overlay's attach callback has filled the handle slot it shares with the run. If
 * an earlier step fails, it returns with the reason in failure_ and the later members still null.
 * until() and end() share exited_ with the loop helpers, and end() takes the pieces down in
 * reverse.
 */
#include "kelp/windows/overlay/testing/overlay_run.h"

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/warm.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/testing/window_run.h"

namespace kelp::windows::overlay::testing {

namespace {

// Declares the hidden main window and hands the overlay to the registry.
class WithOverlay final : public WindowDecl {
 public:
  WithOverlay(WindowSpec main, OverlaySpec overlay) : main_(std::move(main)), overlay_(std::move(overlay)) {}
  std::string_view key() const override { return main_.key; }
  // Moves both specs out, so a declaration can be built only once. The overlay's host goes into
  // the inputs' list, and only the main window's host is returned.
  std::unique_ptr<AnyHost> build(HostInputs inputs) override {
    inputs.overlays.push_back(std::make_unique<OverlayHost>(std::move(overlay_)));
    return std::make_unique<WindowHost>(std::move(main_), inputs.host_index, inputs.handle.proxy());
  }

 private:
  WindowSpec main_;
  OverlaySpec overlay_;
};

}  // namespace

OverlaySpec pill_spec() {
  OverlaySpec spec;
  spec.name = "Talvo";
  spec.declared = {.width = 200, .height = 80, .anchored = {HEdge::Centre, VEdge::Bottom, 28, 0}};
  spec.input = InputMode::Regions;
  return spec;
}

el::El pill_view(el::StateRef) {
  el::El pill = el::El::column().key("pill").size(160, 40).background(kPillColour);
  // The handler does nothing; it is there so that the pill has a press to take.
  pill.handlers_mut().on_press = decltype(el::Handlers::on_press)([](const el::HandlerStates&, el::Tx&) {});
  pill.handlers_mut().drag_out = decltype(el::Handlers::drag_out)([](const el::HandlerStates&) {
    return std::make_shared<const el::DragPayload>(el::DragPayload{.items = {"pill"}});
  });
  // The padding of 20 on each side puts the 160 x 40 pill at (20, 20) to (180, 60).
  return el::El::column().key("root").padding(20).align_items(el::item_align::start).child(std::move(pill));
}

OverlayRun::OverlayRun(OverlaySpec spec, Desktop desktop, MainWindow shown,
                       std::function<void(runtime::Runtime&)> main_runtime) {
  if (desktop == Desktop::Sway) {
    sway_ = std::make_unique<platform::wayland::testing::HeadlessSway>();
    sway_->use();
  } else {
    failure_ = xvfb_.start();
  }
  // From here on a failed start leaves loop_ null: end() then does nothing, but loop(), until(),
  // host() and main_host() would dereference null. Check failure() before using them.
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
  // A spec that brings its own runtime factory keeps it. That factory isn't given seen_, so seen()
  // then stays empty.
  if (!spec.make_runtime) {
    spec.make_runtime = [seen = seen_](Size size, float scale) {
      return windows::testing::recording_runtime({size.width, size.height}, scale, seen, pill_view);
    };
  }
  // Replaces an on_attach the spec came with. The lambda holds the slot by shared pointer, not
  // through the run.
  spec.on_attach = [slot = handle_](OverlayHandle handle) { *slot = std::move(handle); };
  WindowSpec main;
  main.key = "main";
  main.title = "Talvo test";
  main.visible = shown == MainWindow::shown;
  main.make_runtime = [main_runtime = std::move(main_runtime)](Points size, float scale, bool) {
    // The main window records into a vector of its own, so seen() holds the overlay's events
    // alone.
    auto made = windows::testing::recording_runtime(size, scale, std::make_shared<std::vector<runtime::EventKind>>());
    if (main_runtime) main_runtime(*made);
    return made;
  };
  // The lambda is mutable because it moves the captured specs out, so it too is good for one start
  // only.
  registry_ = std::make_unique<Windows>(
      [main = std::move(main), spec = std::move(spec)](StartContext& context) mutable {
        context.windows.push_back(std::make_unique<WithOverlay>(std::move(main), std::move(spec)));
      },
      std::make_unique<PlainAppData>(), *app_, *services_);
  runner_ = std::make_unique<Runner>(*registry_, *loop_, app_->take_receiver());
  // A failure here, unlike the earlier ones, leaves the loop and registry in place, and end()
  // still has to take them down.
  if (!until([&] { return handle_->has_value(); })) failure_ = "the overlay was never attached";
}

// A null loop_ means the run never started or has already ended, so a test may call this itself
// and the destructor may call it again.
void OverlayRun::end() {
  if (!loop_) return;
  windows::testing::finish_loop(loop_.get(), runner_.get(), exited_);
  // The runner was built on the registry and the loop, the registry on the app handle, and the app
  // handle on the loop. Each goes before what it was built on.
  runner_.reset();
  registry_.reset();
  app_.reset();
  loop_.reset();
}

OverlayRun::~OverlayRun() {
  end();
  // As the windowed run ends: the GPU objects a closed overlay parked go too.
  render::warm::discard();
}

bool OverlayRun::until(const std::function<bool()>& done) {
  return windows::testing::pump_until(*loop_, *runner_, exited_, done);
}

// Finds the overlay by its type, not by a fixed slot; a null slot fails the cast and is passed
// over. It aborts if there is no overlay, and it can't be called after end(), which resets the
// registry.
OverlayHost& OverlayRun::host() const {
  for (std::size_t i = 0; i < registry_->slot_count(); ++i) {
    if (auto* overlay = dynamic_cast<OverlayHost*>(registry_->host(i))) return *overlay;
  }
  std::abort();
}

WindowHost& OverlayRun::main_host() const {
  for (std::size_t i = 0; i < registry_->slot_count(); ++i) {
    if (auto* window = dynamic_cast<WindowHost*>(registry_->host(i))) return *window;
  }
  std::abort();
}

}  // namespace kelp::windows::overlay::testing
