#include <utility>

#include "kelp/app/app.h"
#include "main/app/app_windows.h"
#include "main/app/playground_stories.h"
#include "kelp/tooling/args_parse.h"
#include "main_window/views.h"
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

ModeResult tooling(Args args) {
  kelp::tooling::ToolingArgs options = kelp::tooling::args::parse(args).options;
  return kelp::app::App::run(talvo_app_spec(), std::move(options));
}

}  // namespace talvo::main::modes
