#pragma once
// The setup flow's state in the main window: the copy of the controller's
// session the setup view draws from, the step shown, and what the window
// waits for from the controller (a session it asked for, a step change not
// answered yet). The operations are `MainWindow`'s (setup_flow.cpp); the
// view is `setup_view` (setup_view.cpp).

#include <optional>
#include <string>

#include "main_window/setup_facts.h"
#include "shortcut/shortcut.h"

namespace talvo::main_window {

struct SetupPanel {
  std::optional<SetupFacts> snapshot;  // absent when the controller had no session at the last refresh
  std::optional<std::string> account_id;
  bool shortcut_saved = false;  // a capture during this step saved a new shortcut
  SetupStep step = SetupStep::account;
  // The session asked for and not there yet, with the step it starts at.
  std::optional<SetupStep> opening;
  // A step change the controller has not shown in a snapshot yet.
  std::optional<SetupStep> step_asked;
  // The saved shortcut when the step was entered, to tell when a capture saved a new one.
  std::optional<shortcut::Shortcut> shortcut_seen;
  // Why setup could not start; kept until it opens.
  std::optional<std::string> error;
  // The newest setup answers already applied.
  std::uint64_t refused_seen = 0;
  std::uint64_t shortcut_failed_seen = 0;
};

// The done flags of the four steps and their count, from the stored progress
// and the session's own findings.
struct SetupDone {
  bool account = false, microphone = false, shortcut = false, try_it = false;
  int count() const { return int(account) + int(microphone) + int(shortcut) + int(try_it); }
};

}  // namespace talvo::main_window
