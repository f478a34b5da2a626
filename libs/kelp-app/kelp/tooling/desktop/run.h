#pragma once
// A --desktop run: every window of an application at once, headless, each
// at its placed frame with rounded corners and a drop shadow over a
// backdrop picture, recorded like any headless run.

#include <cstddef>
#include <string>
#include <vector>

#include "kelp/app/app_spec.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::desktop {

struct AppWindow {
  std::string key;
  app::AppSpec spec;  // its geometry is the window's own
};

// Runs to the end; every failure ends the process with its message (status 2).
// `reopen_handled`: the application takes every reopen itself, so a reopen
// event shows no window of its own accord.
void run(std::vector<AppWindow> windows, std::size_t chosen, const tooling::ToolingArgs& options,
         bool reopen_handled = false);

}  // namespace kelp::desktop
