#include <utility>

#include "kelp/app/app.h"
#include "kelp/app/keyed_window.h"
#include "kelp/runtime/runtime.h"
#include "main/app/app_windows.h"
#include "main/app/playground_stories.h"
#include "kelp/tooling/args_parse.h"
#include "main_window/views.h"
#include "pill/pill.h"
#include "main/modes/modes.h"

namespace talvo::main::modes {
kelp::app::AppSpec talvo_app_spec() {
  // A tooling run has no controller: the window shows a signed-out account
  // with no records, through a link that keeps what it is asked.
  return {.title = "Talvo",
          .view = [](kelp::el::StateRef s) { return main_window::main_window_view(s.as<main_window::MainWindow>(), false); },
          .initial_state =
              [] {
                auto link = std::make_shared<main_window::HeldLink>();
                link->facts.auth = main_window::Auth::SignedOut;
                link->facts.client_ready = true;
                link->records.loading = false;
                return kelp::runtime::app_state(main_window::MainWindow(std::move(link)));
              },
          .scenes = page_scenes(),
          .geometry = {.width = main_window::kMainWidth, .height = main_window::kMainHeight},
          // The window's key hook and per-frame hook, as the shell gives them.
          .on_runtime = [](kelp::runtime::Runtime& rt) { attach_main_window_hooks(rt, nullptr); },
          .playground = talvo_playground()};
}

namespace {

// The dictation pill beside the main window on the virtual desktop: the same
// view over the same signed-out facts, drawn without a background of its own.
std::unique_ptr<kelp::app::App> pill_window() {
  kelp::app::AppSpec spec{
      .title = "Talvo",
      .view = [](kelp::el::StateRef s) { return pill::pill_view(s.as<pill::Pill>().model); },
      .initial_state =
          [] {
            auto link = std::make_shared<main_window::HeldLink>();
            link->facts.auth = main_window::Auth::SignedOut;
            link->facts.client_ready = true;
            return kelp::runtime::app_state(pill::Pill(std::move(link)));
          },
      // Where the pill overlay sits on a screen: centred above the bottom edge.
      .geometry = {.width = pill::kPillWidth,
                   .height = pill::kPillHeight,
                   .corner_radius = pill::kPillCornerRadius,
                   .placement = kelp::desktop::displays::Placement{
                       .position = kelp::desktop::displays::Anchored{.h = kelp::desktop::displays::HEdge::Centre,
                                                                     .v = kelp::desktop::displays::VEdge::Bottom,
                                                                     .inset_v = 28}}},
      .on_runtime = [](kelp::runtime::Runtime& rt) { rt.description.transparent = true; }};
  kelp::app::WindowSpec window = kelp::app::WindowSpec::keyed("pill", std::move(spec));
  window.geometry = window.app.geometry;
  return std::make_unique<kelp::app::KeyedWindow>(std::move(window), true);
}

}  // namespace

ModeResult tooling(Args args) {
  kelp::tooling::ToolingArgs options = kelp::tooling::args::parse(args).options;
  kelp::app::AppSpec spec = talvo_app_spec();
  // Only the virtual desktop shows every window at once.
  if (options.desktop) spec.windows.push_back(pill_window());
  return kelp::app::App::run(std::move(spec), std::move(options));
}

}  // namespace talvo::main::modes
