#pragma once
// An application record for shortcut tests: its inbox is pumped by hand, as
// the UI thread's pump would, and each handler call is recorded.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kelp/el/states.h"
#include "kelp/runtime/tx.h"
#include "kelp/windows/app/app_shared.h"

namespace kelp::shortcuts::fixtures {

struct ShortcutApp {
  struct State {
    int unused = 0;
  };
  std::shared_ptr<windows::AppShared> shared = std::make_shared<windows::AppShared>();
  State state;

  // Runs every posted message; answers how many ran.
  std::size_t pump() {
    std::size_t ran = 0;
    for (auto& message : shared->take_messages()) {
      runtime::Tx tx;
      message(el::HandlerStates{el::StateRef::of(state), std::nullopt}, tx);
      ++ran;
    }
    return ran;
  }
  // Pumps until `done` holds, however long a loaded machine takes to deliver
  // what it waits for: a message that never comes is the test runner's to report.
  template <class F>
  void pump_until(F done) {
    while (true) {
      pump();
      if (done()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

}  // namespace kelp::shortcuts::fixtures
