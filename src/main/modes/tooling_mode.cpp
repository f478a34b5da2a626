#include <memory>
#include <utility>

#include "kelp/app/app.h"
#include "kelp/app/keyed_window.h"
#include "kelp/runtime/runtime.h"
#include "main/controller/window_hub.h"
#include "main/modes/modes.h"
#include "pill/pill.h"

namespace talvo::main::modes {
namespace {

// The dictation pill beside the main window on the virtual desktop: its
// view over the hub the main window reads, drawn without a background of its own.
std::unique_ptr<kelp::app::App> pill_window(const std::shared_ptr<controller::WindowHub>& hub) {
  kelp::app::AppSpec spec{
      .title = "Talvo",
      .view = [](kelp::el::StateRef s) { return pill::pill_view(s.as<pill::Pill>().model); },
      .initial_state = [hub] { return kelp::runtime::app_state(pill::Pill(std::make_shared<controller::HubLink>(hub))); },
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

std::expected<void, base::Error> run_tooling(kelp::app::AppSpec windows,
                                             const std::shared_ptr<controller::WindowHub>& hub,
                                             kelp::tooling::ToolingArgs options) {
  // Only the virtual desktop shows every window at once.
  if (options.desktop) windows.windows.push_back(pill_window(hub));
  return kelp::app::App::run(std::move(windows), std::move(options));
}

}  // namespace talvo::main::modes
