#include <utility>

#include "kelp/app/app.h"
#include "kelp/tooling/args_parse.h"
#include "main/app/placeholder_window.h"
#include "main/modes/modes.h"

namespace talvo::main::modes {
namespace {

struct WindowlessState {};

kelp::app::AppSpec talvo_app_spec() {
  return {.title = "Talvo",
          .view = placeholder_view,
          .initial_state = [] { return kelp::runtime::app_state(WindowlessState{}); },
          .geometry = {.width = kPlaceholderSize[0], .height = kPlaceholderSize[1]}};
}

}  // namespace

ModeResult tooling(Args args) {
  kelp::tooling::ToolingArgs options = kelp::tooling::args::parse(args).options;
  return kelp::app::App::run(talvo_app_spec(), std::move(options));
}

}  // namespace talvo::main::modes
