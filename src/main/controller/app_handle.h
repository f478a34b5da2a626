#pragma once
// The application's handle is kelp's: workers, the tray and the controller
// post through it into the application's one inbox, which the main window
// runs on the UI thread between its frames (or, without windows, a loop that
// sleeps on an eventfd the handle's waker writes). The controller's own
// messages are typed and travel as callables of that inbox.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/unique_fd.h"
#include "corrections/correction_watch.h"
#include "kelp/windows/app/app_handle.h"
#include "main/controller/types.h"
#include "main_window/facts.h"

namespace talvo::main::controller {

class Controller;

namespace app_message {
// Replaces the controller's notice (the add-spelling worker's answer).
struct ShowNotice {
  Notice notice;
};
// Correction pairs that the dictionary does not hold yet, for the account they were made under.
struct Suggestions {
  std::optional<std::string> account;
  std::vector<corrections::CorrectionSuggestion> pairs;
};
// Request code 1: show the main window.
struct ShowMainWindow {};
// What a handler of the main window or the pill asks of the controller.
struct WindowAsk {
  main_window::Ask what = main_window::Ask::Quit;
  std::uint8_t value = 0;
};
// What a page of the main window asks beyond a plain `Ask`.
struct PageAsk {
  main_window::PageRequest what;
};
// A channel the controller drains has something: the turn that runs it polls.
struct Poll {};
}  // namespace app_message

using ControllerMessage = std::variant<app_message::ShowNotice, app_message::Suggestions, app_message::ShowMainWindow,
                                       app_message::WindowAsk, app_message::PageAsk, app_message::Poll>;

// Any thread: posts `message` for the controller that the inbox's states
// reach (the controller, or the main window's), and wakes the loop.
void post(const kelp::windows::AppHandle& app, ControllerMessage message);
// Any thread, as long as the application lives: asks for a turn of the
// controller, which polls what its channels hold.
std::function<void()> poll_request(const kelp::windows::AppHandle& app);

// Runs what was posted so far against `controller`, in posting order.
void run_messages(const kelp::windows::AppHandle& app, Controller& controller);

// The eventfd the UI thread's loop sleeps on: installed as the handle's
// waker, so that every post and every wake ends the loop's sleep.
class LoopWake {
 public:
  explicit LoopWake(const kelp::windows::AppHandle& app);

  // Sleeps until a wake, or until `until` when given.
  void wait(std::optional<Instant> until) const;
  // Writing 8 bytes to it is safe in a signal handler.
  int fd() const { return fd_->get(); }

 private:
  std::shared_ptr<const base::UniqueFd> fd_;
};

}  // namespace talvo::main::controller
